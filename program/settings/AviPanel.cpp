#include "settings/AviPanel.h"

IMPLEMENT_DYNAMIC(CAviPanel, CDialog)

CAviPanel::CAviPanel() : CDialog(IDD) {}
