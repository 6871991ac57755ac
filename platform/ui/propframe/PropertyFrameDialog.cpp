/*
 * Shows ready-made property pages as tabs and passes edits on to them. The constructor registers
 * the dialog template, and OnInitDialog builds a tab per page, sizes the window and sets the Apply
 * button. Each editor's change signal writes to the page's content object, then the Apply button
 * is refreshed from what the pages report as dirty. Tab i belongs to m_pages[i] throughout, and
 * m_tabs stays null until OnInitDialog has made the tabs.
 */
#include "ui/propframe/PropertyFrameDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "ui/msgbox.h"
#include "ui/propframe/PropertyFrame.h"

namespace {

// Dialog units of the frame's parts, as the system's property frames measure them.
constexpr int kMarginDu = 7;
constexpr int kButtonWidthDu = 50;
constexpr int kButtonHeightDu = 14;
constexpr int kButtonGapDu = 4;
constexpr int kEditorWidthDu = 40;  // the narrowest spin box or list

DialogControl Item(CtlKind kind, int id, const char* text, short x, short y, short cx, short cy, DWORD flags)
{
    DialogControl c;
    c.kind = kind;
    c.id = id;
    c.text = text;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.flags = flags;
    return c;
}

// The first layout; OnInitDialog sizes the frame to its pages.
void RegisterFrameTemplate()
{
    static std::once_flag once;
    // Later frames reuse the template from the first, so it is registered once per process.
    std::call_once(once, [] {
        DialogTemplate t;
        t.id = IDD_PROPERTY_FRAME;
        t.cx = 262;
        t.cy = 190;
        t.fontFace = "MS Shell Dlg";
        t.pointSize = 8;
        t.style = DLG_CAPTION | DLG_SYSMENU | DLG_MODALFRAME;
        // In dialog units the buttons start at 97, 151 and 205, each 50 wide with a gap of 4. The
        // last ends at 255, which leaves the margin of 7 in a width of 262.
        t.controls = {
            Item(CtlKind::Custom, CPropertyFrameDialog::IDC_PAGE_TABS, "", 7, 7, 248, 155, 0),
            Item(CtlKind::DefButton, IDOK, "OK", 97, 169, 50, 14, CTL_TABSTOP),
            Item(CtlKind::Button, IDCANCEL, "Cancel", 151, 169, 50, 14, CTL_TABSTOP),
            Item(CtlKind::Button, CPropertyFrameDialog::ID_APPLY_NOW, "&Apply", 205, 169, 50, 14,
                 CTL_TABSTOP | CTL_DISABLED),
        };
        AfxRegisterDialogTemplate(std::move(t));
    });
}

QString ToQString(const BSTR& text)
{
    return QString::fromStdU16String(text.Str());
}

}  // namespace

IMPLEMENT_DYNAMIC(CPropertyFrameDialog, CDialog)

CPropertyFrameDialog::CPropertyFrameDialog(std::string caption, std::vector<Page> pages, CWnd* parent)
    : CDialog(IDD_PROPERTY_FRAME, parent), m_caption(std::move(caption)), m_pages(std::move(pages))
{
    // The base constructor has only been given the template number; the template itself is in
    // place before a caller can reach DoModal.
    RegisterFrameTemplate();
}

CPropertyFrameDialog::~CPropertyFrameDialog() = default;

const MessageMap* CPropertyFrameDialog::GetMessageMap() const
{
    // Static, because the caller keeps a pointer to it. Chained to the CDialog map, so this class
    // adds just the Apply command.
    static const MessageMap map =
        MessageMap(CDialog::GetMessageMap()).Command(ID_APPLY_NOW, &CPropertyFrameDialog::OnApplyNow);
    return &map;
}

int CPropertyFrameDialog::GetPageCount() const
{
    return static_cast<int>(m_pages.size());
}

std::string CPropertyFrameDialog::GetPageTitle(int index) const
{
    if (index < 0 || index >= GetPageCount()) return "";
    return m_pages[static_cast<size_t>(index)].title;
}

int CPropertyFrameDialog::GetActivePage() const
{
    // Gives -1 until OnInitDialog has made the tabs.
    return m_tabs ? m_tabs->currentIndex() : -1;
}

BOOL CPropertyFrameDialog::SetActivePage(int index)
{
    if (!m_tabs || index < 0 || index >= m_tabs->count()) return FALSE;
    m_tabs->setCurrentIndex(index);
    return TRUE;
}

QWidget* CPropertyFrameDialog::GetPageWidget(int index) const
{
    return m_tabs ? m_tabs->widget(index) : nullptr;
}

BOOL CPropertyFrameDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_caption + " Properties");

    QWidget* area = GetDlgItem(IDC_PAGE_TABS) ? GetDlgItem(IDC_PAGE_TABS)->GetWidget() : nullptr;
    // Without the placeholder item there is nowhere to put tabs: m_tabs stays null and LayOut,
    // which uses it unchecked, is not reached.
    if (!area) return TRUE;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(area);
    m_tabs->setObjectName(QStringLiteral("PropertyFrameTabs"));
    layout->addWidget(m_tabs);
    // Adding a tab for every page in order, even a blank one, keeps tab numbers equal to m_pages
    // indexes. LayOut and ApplyChanges rely on that.
    for (Page& page : m_pages) m_tabs->addTab(BuildPage(page), QString::fromStdString(page.title));
    LayOut();
    UpdateApplyButton();
    return TRUE;
}

QWidget* CPropertyFrameDialog::BuildPage(Page& page)
{
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    if (!page.content) {
        column->addStretch();
        return widget;
    }

    BSTR text;
    if (SUCCEEDED(page.content->GetText(&text)) && !text.Str().empty()) {
        auto* label = new QLabel(ToQString(text), widget);
        label->setObjectName(QStringLiteral("PageText"));
        // Shows the page's text literally, so characters that look like markup are not
        // interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(label);
    }

    LONG count = 0;
    if (FAILED(page.content->GetSettingCount(&count))) count = 0;
    if (count > 0) {
        // Label, editor at its own width, unit; the room left stays on the right.
        auto* grid = new QGridLayout;
        grid->setColumnStretch(3, 1);
        // Counts the rows filled, apart from the setting index i. If setting 1 of three cannot be
        // described, settings 0 and 2 take rows 0 and 1, but their editors still read and write
        // indexes 0 and 2.
        int row = 0;
        for (LONG i = 0; i < count; ++i) {
            PROPERTY_SETTING_INFO info;
            if (FAILED(page.content->GetSettingInfo(i, &info))) continue;
            QWidget* editor = BuildEditor(page.content.Get(), i, info, widget);
            // A check box carries its own label, so it spans all four columns instead of using the
            // label and unit columns.
            if (info.kind == PageSettingKind::Flag) {
                grid->addWidget(editor, row, 0, 1, 4);
            } else {
                auto* label = new QLabel(ToQString(info.label) + QLatin1Char(':'), widget);
                label->setBuddy(editor);
                grid->addWidget(label, row, 0);
                grid->addWidget(editor, row, 1);
                if (!info.unit.Str().empty()) grid->addWidget(new QLabel(ToQString(info.unit), widget), row, 2);
            }
            ++row;
        }
        column->addLayout(grid);
    }
    column->addStretch();
    return widget;
}

QWidget* CPropertyFrameDialog::BuildEditor(IPropertyPageContent* content, LONG index, const PROPERTY_SETTING_INFO& info,
                                           QWidget* parent)
{
    LONG value = 0;
    content->GetValue(index, &value);
    const QString name = ToQString(info.name);
    int baseX = 6;
    GetBaseUnits(&baseX, nullptr);
    // With a base unit of 6 pixels, 40 dialog units give 40 * 6 / 4 = 60 pixels.
    const int editorWidth = MulDiv(kEditorWidthDu, baseX, 4);
    // A value the page refuses puts the editor back to the page's own value.
    auto write = [this, content, index](LONG newValue) {
        HRESULT hr = content->SetValue(index, newValue);
        UpdateApplyButton();
        return SUCCEEDED(hr);
    };

    switch (info.kind) {
        case PageSettingKind::Choice: {
            auto* combo = new QComboBox(parent);
            for (const BSTR& choice : info.choices) combo->addItem(ToQString(choice));
            combo->setCurrentIndex(static_cast<int>(value));
            // Connected after the list is filled and the value selected, because both change the
            // current index and would otherwise write to the page while the editor is being built.
            QObject::connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), combo,
                             [combo, content, index, write](int chosen) {
                                 if (write(chosen)) return;
                                 LONG kept = 0;
                                 content->GetValue(index, &kept);
                                 // Without the blocker, restoring the kept index would signal a
                                 // change and write to the page again.
                                 QSignalBlocker block(combo);
                                 combo->setCurrentIndex(static_cast<int>(kept));
                             });
            combo->setObjectName(name);
            combo->setMinimumWidth(editorWidth);
            return combo;
        }
        case PageSettingKind::Flag: {
            auto* box = new QCheckBox(ToQString(info.label), parent);
            box->setChecked(value != 0);
            QObject::connect(box, &QCheckBox::toggled, box, [box, content, index, write](bool checked) {
                if (write(checked ? 1 : 0)) return;
                LONG kept = 0;
                content->GetValue(index, &kept);
                QSignalBlocker block(box);
                box->setChecked(kept != 0);
            });
            box->setObjectName(name);
            return box;
        }
        // A kind not handled above also gets a spin box.
        case PageSettingKind::Range:
        default: {
            auto* spin = new QSpinBox(parent);
            // Accepts limits in either order: a minimum of 100 and a maximum of 1 give the range 1
            // to 100.
            spin->setRange(static_cast<int>(std::min(info.minimum, info.maximum)),
                           static_cast<int>(std::max(info.minimum, info.maximum)));
            // The range has to be set first, since a new spin box stops at 99 and would cut 150
            // down. A value outside the range is shown clamped, and the page is not told because
            // the signal is not connected yet.
            spin->setValue(static_cast<int>(value));
            QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), spin,
                             [spin, content, index, write](int chosen) {
                                 if (write(chosen)) return;
                                 LONG kept = 0;
                                 content->GetValue(index, &kept);
                                 QSignalBlocker block(spin);
                                 spin->setValue(static_cast<int>(kept));
                             });
            spin->setObjectName(name);
            spin->setMinimumWidth(editorWidth);
            return spin;
        }
    }
}

// Sizes the tabs to the largest page (its own preference in dialog units, or what its editors
// need) and puts the buttons below them, right-aligned.
void CPropertyFrameDialog::LayOut()
{
    int baseX = 6, baseY = 13;
    GetBaseUnits(&baseX, &baseY);
    // Dialog units are quarters of the base width and eighths of the base height. With 6 by 13
    // base units, a button of 50 by 14 becomes 75 by 23 pixels, and the gap of 4 becomes 6.
    auto px = [baseX](int du) { return MulDiv(du, baseX, 4); };
    auto py = [baseY](int du) { return MulDiv(du, baseY, 8); };

    // The common width is settled first, because a page with wrapped text can tell its height only
    // for a known width.
    int pageWidth = 0, pageHeight = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget* page = m_tabs->widget(i);
        const SIZEL& preferred = m_pages[static_cast<size_t>(i)].size;
        int w = std::max(px(preferred.cx), page->sizeHint().width());
        pageWidth = std::max(pageWidth, w);
    }
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget* page = m_tabs->widget(i);
        const SIZEL& preferred = m_pages[static_cast<size_t>(i)].size;
        int needed = page->hasHeightForWidth() ? page->heightForWidth(pageWidth) : page->sizeHint().height();
        pageHeight = std::max({pageHeight, py(preferred.cy), needed});
    }
    // Gives all pages the same minimum, so the tab widget's size hint read below covers the
    // largest one.
    for (int i = 0; i < m_tabs->count(); ++i) m_tabs->widget(i)->setMinimumSize(pageWidth, pageHeight);

    const int buttonWidth = px(kButtonWidthDu), buttonHeight = py(kButtonHeightDu), gap = px(kButtonGapDu);
    const int marginX = px(kMarginDu), marginY = py(kMarginDu);
    QSize tabs = m_tabs->sizeHint().expandedTo(m_tabs->minimumSizeHint());
    // Narrow pages still leave room for three buttons and two gaps: 3 * 75 + 2 * 6 = 237 pixels.
    int areaWidth = std::max(tabs.width(), 3 * buttonWidth + 2 * gap);
    int areaHeight = tabs.height();

    GetDlgItem(IDC_PAGE_TABS)->MoveWindow(marginX, marginY, areaWidth, areaHeight);
    int buttonsTop = marginY + areaHeight + marginY;
    int right = marginX + areaWidth;
    const int order[] = {ID_APPLY_NOW, IDCANCEL, IDOK};  // from the right edge
    // With a margin of 11 and an area 237 wide, `right` starts at 248. Apply then goes to x = 173,
    // Cancel to 92 and OK to 11, exactly on the left margin.
    for (int id : order) {
        if (CWnd* button = GetDlgItem(id))
            button->MoveWindow(right - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
        right -= buttonWidth + gap;
    }
    if (QWidget* window = GetWidget())
        window->setFixedSize(marginX + areaWidth + marginX, buttonsTop + buttonHeight + marginY);
}

void CPropertyFrameDialog::UpdateApplyButton()
{
    // Only S_OK counts as dirty; S_FALSE and failure codes both leave the page out.
    bool dirty = false;
    for (const Page& page : m_pages)
        if (page.page->IsPageDirty() == S_OK) dirty = true;
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(dirty);
}

BOOL CPropertyFrameDialog::ApplyChanges()
{
    // Stops at the first refusal and undoes nothing. If pages 0, 1 and 2 are dirty and 1 refuses,
    // 0 stays applied and 2 is not tried. A retry skips the pages that no longer report themselves
    // dirty.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        IPropertyPage* page = m_pages[i].page.Get();
        if (page->IsPageDirty() != S_OK) continue;
        if (FAILED(page->Apply())) {
            // Pages applied before the refusal may have become clean, so the button is refreshed
            // on this path as well. The tab is switched before the message, so the page it names
            // is already in view behind the box.
            UpdateApplyButton();
            SetActivePage(static_cast<int>(i));
            MessageBox("The changes on the page \"" + m_pages[i].title + "\" could not be applied.", nullptr,
                       MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    UpdateApplyButton();
    return TRUE;
}

void CPropertyFrameDialog::OnApplyNow()
{
    // The result can be dropped: the dialog stays open either way, and ApplyChanges has already
    // reported a refusal.
    ApplyChanges();
}

void CPropertyFrameDialog::OnOK()
{
    // A refusal keeps the dialog open on the page concerned, so the user can correct it or cancel.
    if (ApplyChanges()) EndDialog(IDOK);
}
