// Templates of the four format panels. They are child dialogs as large as the main window's
// panel placeholder (1045); the main window moves each onto that placeholder widened by two
// pixels on every side. Their controls come with the panels themselves.
#include "resources/Resources.h"
#include "resources/resource.h"
#include "ui/resources.h"

namespace {

DialogTemplate PanelTemplate(UINT id)
{
    DialogTemplate t;
    t.id = id;
    t.cx = 330;
    t.cy = 69;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.style = DLG_CHILD;
    return t;
}

}  // namespace

void RegisterPanelTemplates()
{
    for (UINT id : {IDD_AVI_PANEL, IDD_MPEG_PANEL, IDD_DISC_PANEL, IDD_WMV_PANEL})
        AfxRegisterDialogTemplate(PanelTemplate(id));
}
