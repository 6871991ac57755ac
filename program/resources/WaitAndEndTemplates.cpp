// Templates of the please-wait window and the two end-of-run dialogs.
#include "resources/Resources.h"
#include "resources/TemplateItems.h"
#include "resources/resource.h"

// Each dialog is described in a fresh local DialogTemplate and moved into the framework, so no
// field set for one carries over to the next, and a local must not be read after its registration
// call.
void RegisterWaitAndEndTemplates()
{
    using K = CtlKind;

    DialogTemplate wait;
    wait.id = IDD_PLEASEWAIT;
    wait.cx = 200;
    wait.cy = 32;
    wait.fontFace = "MS Sans Serif";
    wait.pointSize = 8;
    wait.style = DLG_MODALFRAME;  // a popup without caption
    // With neither a button nor a caption, this template gives the user nothing to close the
    // window with; the code that shows it has to end it.
    wait.controls = {
        TemplateItem(K::Static, IDC_MESSAGE, "Static", 4, 4, 193, 8),
        TemplateItem(K::Progress, IDC_WAITPROGRESS, "", 4, 15, 193, 11, CTL_BORDER),
    };
    AfxRegisterDialogTemplate(std::move(wait));

    DialogTemplate shutdown;
    shutdown.id = IDD_SHUTDOWN;
    shutdown.cx = 187;
    shutdown.cy = 73;
    shutdown.fontFace = "Microsoft Sans Serif";
    shutdown.pointSize = 8;
    shutdown.caption = "Shut down PC";
    shutdown.style = DLG_CAPTION | DLG_SYSMENU | DLG_MODALFRAME;
    // The items keep a 7-unit margin: Cancel ends at 130 + 50 = 180, and 187 - 180 leaves 7. Two
    // items share IDC_STATIC, so only IDC_MESSAGE can be looked up unambiguously among the texts.
    shutdown.controls = {
        TemplateItem(K::DefButton, IDOK, "Shut Down", 73, 52, 50, 14, CTL_TABSTOP),
        TemplateItem(K::Button, IDCANCEL, "Cancel", 130, 52, 50, 14, CTL_TABSTOP),
        TemplateItem(K::Static, IDC_MESSAGE, "Your PC will be shut down after 30 seconds. ", 7, 22, 173, 8),
        TemplateItem(K::Static, IDC_STATIC, "Waiting......", 7, 7, 173, 8),
        TemplateItem(K::HLine, IDC_STATIC, "", 7, 45, 173, 1),
    };
    AfxRegisterDialogTemplate(std::move(shutdown));

    DialogTemplate completed;
    completed.id = IDD_COMPLETED;
    completed.cx = 239;
    completed.cy = 78;
    completed.fontFace = "MS Sans Serif";
    completed.pointSize = 8;
    completed.caption = "Completed";
    completed.style = DLG_CAPTION | DLG_SYSMENU | DLG_MODALFRAME;
    // Opening the folder is the IDOK answer and closing is IDCANCEL, so the ids tell the two
    // choices apart.
    completed.controls = {
        TemplateItem(K::DefButton, IDOK, "&Open Folder", 121, 57, 53, 14, CTL_TABSTOP),
        TemplateItem(K::Button, IDCANCEL, "&Close", 182, 57, 50, 14, CTL_TABSTOP),
        // Six lines of wrapped text.
        TemplateItem(K::Static, IDC_MESSAGE, "", 7, 2, 225, 48),
        TemplateItem(K::HLine, IDC_STATIC, "", 7, 54, 225, 1),
    };
    AfxRegisterDialogTemplate(std::move(completed));
}
