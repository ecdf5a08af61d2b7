#pragma once
#include "core/command_id.h"
#include "view/menu_table.h"

// What the frame asks of its MDI children.
class TFrameChild {
public:
    virtual ~TFrameChild() = default;
    // What the menu enabling rules look at while this child is the active one.
    virtual TMenuInputs MenuInputs() const = 0;
    // The child became the active one.
    virtual void Activated() {}
    // What it shows has changes not yet saved (the frame's title gets a "*").
    virtual bool HasUnsavedChanges() const { return false; }
    // Its own title shows the "*" of unsaved changes; the frame adds none.
    virtual bool TitleShowsChanges() const { return false; }
    // A menu command the frame does not handle itself; false when ignored.
    virtual bool HandleCommand(TCommand command) = 0;
};
