#include "settings/MpegPanel.h"

IMPLEMENT_DYNAMIC(CMpegPanel, CDialog)

CMpegPanel::CMpegPanel() : CDialog(IDD) {}
