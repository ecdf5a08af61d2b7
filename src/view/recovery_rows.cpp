#include "recovery_rows.h"

#include "core/take_recovery.h"

TRecoveryRow RecoveryRow(const TOrphanTake& orphan, TTimeFormat timeFormat, std::time_t changed) {
    TRecoveryRow row;
    row.name = orphan.Name();
    row.format = orphan.format.Describe();
    row.length = timeFormat.Text(orphan.frames, orphan.format.samplesPerSec);
    std::tm local{};
    char when[32] = "";
    if (localtime_r(&changed, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    row.when = when;
    if (!orphan.InterruptedOperation().empty()) row.note = "stopped while " + orphan.InterruptedOperation() + " ran";
    return row;
}
