// Opens a compressor's configuration frame and then its about frame through Riffwright, as
// the AVI panel's buttons do, and saves a picture of each window:
//   propframe_snapshot <configuration.png> <about.png> [identity]
// Run it on a display (xvfb-run -a). The registry is a temporary file, removed at the end.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "com/dispatch.h"
#include "com/factory.h"
#include "component/identities.h"
#include "ui/afxwin.h"
#include "ui/propframe/PropertyFrameDialog.h"
#include "win/library.h"

namespace {

constexpr DISPID kShowCodecAboutBox = 10, kShowCodecConfigBox = 11;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: propframe_snapshot <configuration.png> <about.png> [identity]\n";
        return 2;
    }
    const std::string identity =
        argc > 3 ? argv[3] : "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3";
    std::string dir = (std::filesystem::temp_directory_path() / "propframe-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    setenv("MORVANE_REGISTRY", (dir + "/registry.reg").c_str(), 1);

    AfxEnsureApplication(argc, argv);
    AfxEnableControlContainer();
    HMODULE module = LoadLibrary(RIFFWRIGHT_PATH);
    auto doRegister = module ? reinterpret_cast<LPFNREGISTER>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
    ComPtr<IDispatch> control;
    if (!doRegister || FAILED(doRegister()) ||
        FAILED(CoCreateInstance(CLSID_Riffwright, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                control.ReleaseAndGetVoidAddressOf()))) {
        std::cerr << "cannot create Riffwright from " << RIFFWRIGHT_PATH << "\n";
        return 1;
    }

    int saved = 0;
    std::string target;
    RecordingDialogHook hook;
    hook.OnEveryModal([&](CDialog& dialog) {
        // The configuration frame is shown on its settings page, the last one.
        if (auto* frame = dynamic_cast<CPropertyFrameDialog*>(&dialog)) frame->SetActivePage(frame->GetPageCount() - 1);
        QTimer::singleShot(500, dialog.GetWidget(), [&dialog, &saved, &target] {
            if (dialog.GetWidget()->grab().save(QString::fromStdString(target))) ++saved;
            dialog.EndDialog(IDCANCEL);
        });
    });
    for (auto [member, path] : {std::pair{kShowCodecConfigBox, argv[1]}, std::pair{kShowCodecAboutBox, argv[2]}}) {
        target = path;
        VARIANT result;
        DispInvoke(control.Get(), member, DISPATCH_METHOD, {VARIANT::I4(0), VARIANT::Str(std::string_view(identity))},
                   &result);
    }
    control = nullptr;
    std::filesystem::remove_all(dir);
    std::cout << saved << " pictures saved\n";
    return saved == 2 ? 0 : 1;
}
