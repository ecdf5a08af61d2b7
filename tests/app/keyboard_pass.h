#pragma once
class QDialog;

// Walks a dialog with the keyboard only, as a user who never takes the
// mouse: Tab reaches every control in the order of the dialog's layouts
// (and comes round again), each slider, field, list, check box and radio
// button changes its value from the keyboard, and Escape closes it.
void ExpectKeyboardPass(QDialog& dialog);
