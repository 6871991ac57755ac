// CAboutDlg: the About box (template 100): "Morvane " and the version from app.ini, and links
// to the product home page and the support address.
//
// Ownership: a modal dialog on the stack of the handler that shows it.
// Threads: the user-interface thread.
#pragma once

#include "resources/resource.h"
#include "ui/dialog.h"
#include "widgets/LinkLabel.h"

class CAboutDlg : public CDialog {
    DECLARE_DYNAMIC(CAboutDlg)
public:
    static constexpr UINT IDD = IDD_ABOUTBOX;
    CAboutDlg();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CLinkLabel m_HomePageLink;
    CLinkLabel m_SupportLink;
};
