#include "workbench/ConverterApp.h"

#include "resources/Resources.h"
#include "ui/msgbox.h"
#include "ui/skin.h"
#include "workbench/ComponentRegistration.h"
#include "workbench/ConverterDlg.h"
#include "workbench/DirectXVersion.h"
#include "workbench/ProgramDirectory.h"

CConverterApp::CConverterApp() : CWinApp("Morvane") {}

BOOL CConverterApp::InitInstance()
{
    // Also where the components' property pages get their frame (the window layer's).
    AfxEnableControlContainer();
    Enable3dControls();
    RegisterProgramResources();

    if (GetDirectXVersion() < 80) {
        AfxMessageBox(kMsgNeedsDirectX);
        return FALSE;
    }

    if (!RegisterComponents(GetProgramDirectory())) return FALSE;

    Skin_Init(m_pszAppName.c_str());
    Skin_LoadFromResource(130, "RT_SKINMAGIC");
    m_nSkinLoaded = 1;
    Skin_SetDialogSkin("Dialog");

    CConverterDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The window no longer exists: nothing may own dialogs through it now.
    m_pMainWnd = nullptr;
    // FALSE even after a normal session: the dialog has closed, so no message loop should start.
    return FALSE;
}

int CConverterApp::ExitInstance()
{
    // Startup may have failed before Skin_Init; the flag limits Skin_Exit to runs that reached it.
    if (m_nSkinLoaded == 1) Skin_Exit();
    return CWinApp::ExitInstance();
}
