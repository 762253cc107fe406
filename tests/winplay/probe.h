/* The probe's resources and commands. */
#define IDD_PROBE 200
/* IDC_ values are controls in dialog IDD_PROBE. */
#define IDC_NAME 101
#define IDC_COLOURS 102
/* Command ids arrive in WM_COMMAND's low word. */
#define ID_DIALOG 40001
#define ID_MSGBOX 40002
#define ID_FILE 40003
#define ID_SLEEP 40004
#define ID_IDLE 40005
#define ID_BUSY 40006
#define ID_SAVE 40007
#define ID_WAIT 40008
#define ID_SOUND 40009
