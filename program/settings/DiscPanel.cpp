#include "settings/DiscPanel.h"

IMPLEMENT_DYNAMIC(CDiscPanel, CDialog)

CDiscPanel::CDiscPanel() : CDialog(IDD) {}
