// CPropertyFrameDialog: the property frame's window (PropertyFrame.h says what it shows).
// A tab per page, sized to the largest page, with OK, Cancel and Apply below it. Editors
// write through IPropertyPageContent::SetValue at once; Apply and OK call IPropertyPage::Apply
// on every page that reports itself dirty.
//
// Ownership: the dialog holds one reference to each page for its lifetime; the page widgets
// belong to the dialog's window. Editors are named after their setting (objectName = the
// setting's name) so tests can find them.
// Threads: main thread only.
#pragma once

#include <string>
#include <vector>

#include "com/propertypage.h"
#include "ui/dialog.h"

class QTabWidget;
class QWidget;

class CPropertyFrameDialog : public CDialog {
    DECLARE_DYNAMIC(CPropertyFrameDialog)
public:
    struct Page {
        ComPtr<IPropertyPage> page;
        ComPtr<IPropertyPageContent> content;  // null: the page describes nothing to show
        std::string title;
        SIZEL size{};  // preferred size in dialog units
    };

    // Item ids of the template.
    static constexpr int IDC_PAGE_TABS = 0x3020;
    static constexpr int ID_APPLY_NOW = 0x3021;

    // `pages` have been given their objects already. The template is registered on first use.
    CPropertyFrameDialog(std::string caption, std::vector<Page> pages, CWnd* parent);
    ~CPropertyFrameDialog() override;

    int GetPageCount() const;
    // "" for an index out of range.
    std::string GetPageTitle(int index) const;
    int GetActivePage() const;
    BOOL SetActivePage(int index);
    // The tab's widget (editors inside it), or null; valid while the window exists.
    QWidget* GetPageWidget(int index) const;
    // Applies every dirty page; FALSE (after telling the user) when one refused, whose tab is
    // then shown.
    BOOL ApplyChanges();

    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

private:
    void OnApplyNow();
    void UpdateApplyButton();
    QWidget* BuildPage(Page& page);
    QWidget* BuildEditor(IPropertyPageContent* content, LONG index, const PROPERTY_SETTING_INFO& info, QWidget* parent);
    void LayOut();

    std::string m_caption;
    std::vector<Page> m_pages;
    QTabWidget* m_tabs = nullptr;  // owned by the window
};
