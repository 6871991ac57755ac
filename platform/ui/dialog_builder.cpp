// Makes the controls of a dialog template as widgets and wires their notifications.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimer>

#include "ui/detail/ui_internal.h"

namespace {
// An edit tells its dialog when it has lost the focus (EN_KILLFOCUS), once the focus has
// moved on: a handler that shows a message box then does not fight the focus change.
class KillFocusNotifier final : public QObject {
public:
    using QObject::QObject;

protected:
    // Watches the edit without taking anything from it: returning false lets the edit handle the
    // event as usual.
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // The edit may be deleted before the timer fires, so it is held by a QPointer and
            // tested again in the callback.
            QPointer<QWidget> edit = static_cast<QWidget*>(target);
            QTimer::singleShot(0, edit, [edit] {
                if (edit) RouteCommand(edit, EN_KILLFOCUS);
            });
        }
        return false;
    }
};

// Leaves the template's id and kind on the widget as properties, for code that has only the
// widget. The group mark is set just where a group starts; elsewhere the property is absent and
// reads as false.
void MarkItem(QWidget* w, const DialogControl& c)
{
    w->setProperty(kPropCtrlId, c.id);
    w->setProperty(kPropCtrlKind, static_cast<int>(c.kind));
    if (c.flags & CTL_GROUP) w->setProperty(kPropGroup, true);
}

QLabel* MakeStatic(QWidget* parent, const DialogControl& c)
{
    auto* label = new QLabel(parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as rich text instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(c.text));
    // Centring wins when both CTL_CENTER and CTL_RIGHT are set; with neither the text is
    // left-aligned.
    Qt::Alignment h = (c.flags & CTL_CENTER)  ? Qt::AlignHCenter
                      : (c.flags & CTL_RIGHT) ? Qt::AlignRight
                                              : Qt::AlignLeft;
    Qt::Alignment v = (c.flags & CTL_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(h | v);
    // Text wraps unless the template forbids it.
    label->setWordWrap(!(c.flags & CTL_NOWRAP));
    // CTL_SUNKEN wins over CTL_BORDER when both are set.
    if (c.flags & CTL_SUNKEN)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else if (c.flags & CTL_BORDER)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

QWidget* MakeSlider(QWidget* parent, const DialogControl& c)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // A starting range of 0 to 100, with arrow keys moving by 1 and page steps by 20.
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    if (c.flags & CTL_TICKS) {
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(1);
    }
    // A change while the thumb is held is reported as tracking. Changes by keyboard, by a click
    // beside the thumb or by setValue() come as SB_THUMBPOSITION, so a handler also hears of
    // values set by the program.
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider](int v) {
        RouteHScroll(slider, slider->isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION, v);
    });
    // Closes a drag: after the tracking messages the handler gets one SB_ENDSCROLL with the final
    // value.
    QObject::connect(slider, &QSlider::sliderReleased, slider,
                     [slider] { RouteHScroll(slider, SB_ENDSCROLL, slider->value()); });
    return slider;
}
}  // namespace

// Makes one widget per template entry in a single pass. Qt's tab chain follows the order in which
// widgets are created, so the template's order is also the tab order. Each widget is a direct
// child of the window, which owns it.
void BuildDialogControls(CWnd& dialog, QWidget* window, const DialogTemplate& tmpl, const BaseUnits& units)
{
    // Carried from one entry to the next, so that consecutive radio buttons join the same group.
    QButtonGroup* radioGroup = nullptr;
    std::vector<QWidget*> frames;
    for (const DialogControl& c : tmpl.controls) {
        QRect rect = MapDialogUnits(units, c.x, c.y, c.cx, c.cy);
        // A group ends at an entry that is not a radio button or at one with CTL_GROUP. For radio,
        // radio, static, radio the first two exclude each other and the last starts a group of its
        // own.
        if (c.kind != CtlKind::Radio || (c.flags & CTL_GROUP)) radioGroup = nullptr;
        QWidget* w = nullptr;
        bool focusable = true;
        switch (c.kind) {
            case CtlKind::Static:
                w = MakeStatic(window, c);
                focusable = false;
                break;
            case CtlKind::Edit: {
                auto* edit = new QLineEdit(window);
                // Set before textChanged is connected, so the template's text causes no EN_CHANGE.
                // Later setText() calls do cause one when the text changes.
                edit->setText(QString::fromStdString(c.text));
                edit->setReadOnly(c.flags & CTL_READONLY);
                // Lets the user type digits only: no sign and no decimal point, but an empty field
                // is accepted. Text set by the program is not held to it.
                if (c.flags & CTL_NUMBER)
                    edit->setValidator(
                        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
                QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { RouteCommand(edit, EN_CHANGE); });
                // The notifier is a child of the edit and is deleted with it.
                edit->installEventFilter(new KillFocusNotifier(edit));
                w = edit;
                break;
            }
            case CtlKind::Button:
            case CtlKind::DefButton: {
                auto* button = new QPushButton(QString::fromStdString(c.text), window);
                // In a QDialog push buttons are auto-default, and a focused one would take over
                // the default mark. Which button Enter means is decided in DialogKey.
                button->setAutoDefault(false);
                button->setDefault(c.kind == CtlKind::DefButton);
                QObject::connect(button, &QPushButton::clicked, button, [button] { RouteCommand(button, BN_CLICKED); });
                w = button;
                break;
            }
            case CtlKind::CheckBox: {
                auto* box = new QCheckBox(QString::fromStdString(c.text), window);
                // clicked is emitted for user action but not for setChecked(), so loading values
                // into the dialog sends no command. The radio buttons below rely on the same.
                QObject::connect(box, &QCheckBox::clicked, box, [box] { RouteCommand(box, BN_CLICKED); });
                w = box;
                break;
            }
            case CtlKind::Radio: {
                auto* radio = new QRadioButton(QString::fromStdString(c.text), window);
                // Auto-exclusive buttons exclude all others with the same parent, and here the
                // whole dialog is one parent. The QButtonGroup takes over, so several groups can
                // stand in one window.
                radio->setAutoExclusive(false);
                if (!radioGroup) {
                    radioGroup = new QButtonGroup(window);
                    radioGroup->setExclusive(true);
                }
                radioGroup->addButton(radio);
                QObject::connect(radio, &QRadioButton::clicked, radio, [radio] { RouteCommand(radio, BN_CLICKED); });
                w = radio;
                break;
            }
            case CtlKind::GroupBox: {
                auto* group = new QGroupBox(QString::fromStdString(c.text), window);
                frames.push_back(group);
                w = group;
                focusable = false;
                break;
            }
            case CtlKind::ListView:
                w = CreateListViewWidget(window);
                break;
            case CtlKind::ListBox: {
                auto* list = new QListWidget(window);
                list->setSelectionMode(QAbstractItemView::SingleSelection);
                // Fires whenever the current row changes, also when the program changes it.
                QObject::connect(list, &QListWidget::currentRowChanged, list,
                                 [list] { RouteCommand(list, LBN_SELCHANGE); });
                QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                                 [list] { RouteCommand(list, LBN_DBLCLK); });
                w = list;
                break;
            }
            case CtlKind::ComboBox: {
                auto* combo = new QComboBox(window);
                combo->setEditable(false);
                // Unlike the list box, this reports only choices made by the user, including
                // choosing the current entry again; setCurrentIndex() is silent.
                QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo,
                                 [combo] { RouteCommand(combo, CBN_SELCHANGE); });
                w = combo;
                break;
            }
            case CtlKind::Progress: {
                auto* bar = new QProgressBar(window);
                bar->setRange(0, 100);
                // A new QProgressBar starts below its minimum, in its reset state; this puts it at
                // a real 0.
                bar->setValue(0);
                bar->setTextVisible(false);
                w = bar;
                focusable = false;
                break;
            }
            case CtlKind::Slider:
                w = MakeSlider(window, c);
                break;
            case CtlKind::Icon: {
                auto* label = new QLabel(window);
                // If the icon cannot be loaded the label is still made, empty, so that its id can
                // be found.
                if (HICON icon = AfxLoadIcon(c.iconId)) {
                    label->setPixmap(IconOf(icon).pixmap(icon->size, icon->size));
                    // The pixmap cannot be turned back into the icon it came from, so the handle
                    // is kept beside it.
                    label->setProperty("morvane_icon", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(icon)));
                }
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = label;
                focusable = false;
                break;
            }
            case CtlKind::HLine:
            case CtlKind::VLine: {
                auto* line = new QFrame(window);
                line->setFrameShape(c.kind == CtlKind::HLine ? QFrame::HLine : QFrame::VLine);
                line->setFrameShadow(QFrame::Sunken);
                // A one-unit line still needs room for both edges of the etch.
                if (c.kind == CtlKind::HLine && rect.height() < 2) rect.setHeight(2);
                if (c.kind == CtlKind::VLine && rect.width() < 2) rect.setWidth(2);
                w = line;
                focusable = false;
                break;
            }
            case CtlKind::Component:
                // The site receives its rectangle and visibility when it is made, which is why the
                // geometry is not set again below.
                w = CreateControlSite(window, dialog, c.id, c.clsid, &c.initData, rect, !(c.flags & CTL_HIDDEN));
                focusable = false;
                break;
            case CtlKind::Custom: {
                w = new QWidget(window);
                // A bare QWidget has no text of its own, so the template's text is kept as a
                // property.
                w->setProperty("morvane_text", QString::fromStdString(c.text));
                break;
            }
        }
        // An entry whose widget could not be made is left out and the rest of the dialog is still
        // built.
        if (!w) continue;
        MarkItem(w, c);
        if (c.kind != CtlKind::Component) w->setGeometry(rect);
        if (focusable)
            w->setFocusPolicy((c.flags & CTL_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        else
            w->setFocusPolicy(Qt::NoFocus);
        if (c.flags & CTL_DISABLED) w->setEnabled(false);
        // An explicit hide() is needed, since children that were not hidden appear when the window
        // is shown.
        if (c.flags & CTL_HIDDEN) w->hide();
    }
    // Frames sit under the controls they surround.
    for (QWidget* f : frames) f->lower();
}
