// Not a test: writes pictures of the four panels (inside the main window) and of the custom
// profile dialog into the folder named on the command line, for a person to compare with the
// templates. Run under a display (xvfb-run -a). Settings, registry and component files stay in
// a temporary directory.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <string>

#include "common/tempdir.h"
#include "resources/Resources.h"
#include "settings/ConverterSettings.h"
#include "ui/app.h"
#include "ui/hooks.h"
#include "workbench/ComponentRegistration.h"
#include "workbench/ConverterDlg.h"
#include "workbench/ProgramDirectory.h"

namespace {

bool Save(QWidget* widget, const std::string& path)
{
    QApplication::processEvents();
    bool ok = widget && widget->grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    TempDir dir;
    AfxEnsureApplication(argc, argv);
    CWinApp app("Morvane");
    RegisterProgramResources();
    SetProgramDirectoryForTesting(dir.Path().string() + "/");
    for (const char* file : {TESSEL_PATH, PSWRIGHT_PATH, RIFFWRIGHT_PATH, ASFWRIGHT_PATH}) RegisterComponent(file);

    RecordingDialogHook hook;
    CConverterDlg dlg;
    app.m_pMainWnd = &dlg;
    bool ok = true;
    hook.OnNextModal([&](CDialog&) {
        const char* names[] = {"avi", "mpeg", "disc", "wmv"};
        const int radios[] = {IDC_RADIO_AVI, IDC_RADIO_MPEG, IDC_RADIO_DISC, IDC_RADIO_WMV};
        for (int i = 0; i < 4; ++i) {
            static_cast<CButton*>(dlg.GetDlgItem(radios[i]))->Click();
            ok &= Save(dlg.GetPanel(i)->GetWidget(), folder + "panel-" + names[i] + ".png");
            ok &= Save(dlg.GetWidget(), folder + "panel-" + names[i] + "-window.png");
        }
        hook.OnNextModal([&](CDialog& custom) {
            ok &= Save(custom.GetWidget(), folder + "panel-custom-profile.png");
            custom.EndDialog(IDCANCEL);
        });
        dlg.m_WmvPanel.m_CustomProfileDlg.DoModal();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    app.m_pMainWnd = nullptr;
    return ok ? 0 : 1;
}
