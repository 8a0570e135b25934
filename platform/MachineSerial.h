#pragma once

#include <QString>

namespace corvane::platform {

// The terminal's serial number, in place of the volume serial number of drive C:: 8 upper-case
// hexadecimal digits. Taken, in this order, from the environment variable CORVANE_TERMINAL_SERIAL,
// from the given setting (the ini's override for cloned machines), or derived from /etc/machine-id
// (a keyed hash of it, so the machine id itself is not disclosed). An override of 1 to 8
// hexadecimal digits is padded with leading zeros; an invalid override is ignored. Empty when
// nothing can be read.
QString machineSerial(const QString& settingOverride = {});

// The same derivation applied to a given machine id (exposed for tests and tools).
QString serialFromMachineId(const QByteArray& machineId);

// 1 to 8 hexadecimal digits as 8 upper-case digits; empty for anything else.
QString normaliseSerial(const QString& text);

} // namespace corvane::platform
