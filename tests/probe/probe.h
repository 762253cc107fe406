// The probe program's resources.
#ifndef PROBE_H
#define PROBE_H

#define IDD_PROBE 101
#define IDR_PROBEMENU 102
#define IDC_PROBETEXT 1001

#endif  // PROBE_H
