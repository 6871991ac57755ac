#include "settings/WmvPanel.h"

IMPLEMENT_DYNAMIC(CWmvPanel, CDialog)

CWmvPanel::CWmvPanel() : CDialog(IDD) {}
