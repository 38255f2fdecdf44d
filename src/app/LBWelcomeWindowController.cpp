#include "app/LBWelcomeWindowController.h"

#include "app/LBAppController.h"
#include "controls/DSClickableURLTextField.h"
#include "document/LBDocument.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/ModalsInFront.h"
#include "platform/ui/OpenUrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#ifndef VELTRIN_VIDEO_TUTORIALS_URL
#define VELTRIN_VIDEO_TUTORIALS_URL ""
#endif
#ifndef VELTRIN_KIT_DOWNLOAD_URL
#define VELTRIN_KIT_DOWNLOAD_URL ""
#endif

namespace {

constexpr int pageWidth = 560;
constexpr int pageHeight = 340;
constexpr int barHeight = 50; // the button bar under the divider line
constexpr int slideMilliseconds = 500;

QString videoURL = QStringLiteral(VELTRIN_VIDEO_TUTORIALS_URL);
QString downloadURL = QStringLiteral(VELTRIN_KIT_DOWNLOAD_URL);
LBWelcomeWindowController::URLOpener urlOpener;

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

QString welcomeString(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("Welcome Window"));
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* paragraph(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A page of the window: its heading over its paragraphs; the caller adds the rest to the
// returned layout.
QVBoxLayout* newPage(QWidget* page, const QString& title, const QStringList& paragraphs)
{
    page->resize(pageWidth, pageHeight);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(30, 24, 30, 12);
    layout->addWidget(heading(title, page));
    for (const QString& text : paragraphs)
        layout->addWidget(paragraph(text, page));
    return layout;
}

} // namespace

// The windows the launch shows after the welcome window (a document whose reading took a
// while, the new document's layout chooser), and the activation they take, would bury it:
// it is brought forward again, a turn later, once the window system has shown them. Input
// of the user's into another window ends the watch: from then on windows come as the user
// calls them. While a window blocks the welcome window (an alert of the whole program),
// that one stays in front; the welcome window's own child windows are left alone.
class LBWelcomeWindowController::LaunchFront : public QObject
{
public:
    explicit LaunchFront(LBWelcomeWindowController& welcome) : QObject(&welcome), _welcome(welcome)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool input = type == QEvent::MouseButtonPress || type == QEvent::KeyPress;
        if (!input && type != QEvent::Show && type != QEvent::WindowActivate)
            return false;
        QWidget* welcome = _welcome.isWindowLoaded() ? _welcome.window() : nullptr;
        if (!welcome || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const bool within = isWithin(widget->window(), welcome);
        if (input) {
            // The user turned to another window, or called for one with a command key typed
            // in this one (File > New, File > Open…: the welcome window takes the program's
            // keys).
            const bool commandKey =
                type == QEvent::KeyPress
                && (static_cast<QKeyEvent*>(event)->modifiers()
                    & (Qt::ControlModifier | Qt::MetaModifier));
            if (event->spontaneous() && (!within || commandKey)) {
                _ended = true;
                qApp->removeEventFilter(this);
                deleteLater();
            }
            return false;
        }
        if (within)
            return false;
        if (!widget->isWindow() || widget->windowType() == Qt::Popup
            || widget->windowType() == Qt::ToolTip || !welcome->isVisible()
            || platform::ModalsInFront::blockerOf(welcome))
            return false;
        // Two turns later: after the window system's placing and after a modal window of
        // the other window has been brought forward over its own window (ModalsInFront).
        QTimer::singleShot(0, this, [this, welcome = QPointer<QWidget>(welcome)] {
            QTimer::singleShot(0, this, [this, welcome] {
                if (!_ended && welcome && welcome->isVisible()
                    && !platform::ModalsInFront::blockerOf(welcome)) {
                    welcome->raise();
                    welcome->activateWindow();
                }
            });
        });
        return false;
    }

private:
    // Whether the window is the welcome window or one of its child windows.
    static bool isWithin(const QWidget* window, const QWidget* welcome)
    {
        for (const QWidget* w = window; w;
             w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            if (w == welcome)
                return true;
        }
        return false;
    }

    LBWelcomeWindowController& _welcome;
    bool _ended = false;
};

LBWelcomeWindowController::LBWelcomeWindowController(bool atAppLaunch, QObject* parent)
    : platform::WindowController(QStringLiteral("WelcomeWindowL"), parent),
      _atAppLaunch(atAppLaunch)
{}

LBWelcomeWindowController::~LBWelcomeWindowController()
{
    // Pages taken out of the window are no longer its children.
    for (QWidget* page : {_page1.data(), _page2.data()})
        if (page && !page->parentWidget())
            delete page;
}

QString LBWelcomeWindowController::videoTutorialsURL()
{
    return videoURL;
}

QString LBWelcomeWindowController::kitDownloadURL()
{
    return downloadURL;
}

void LBWelcomeWindowController::setPageURLsForTesting(const QString& video, const QString& download)
{
    videoURL = video;
    downloadURL = download;
}

void LBWelcomeWindowController::setURLOpener(URLOpener opener)
{
    urlOpener = std::move(opener);
}

void LBWelcomeWindowController::openPage(const QString& url)
{
    if (url.isEmpty())
        return;
    if (urlOpener)
        urlOpener(QUrl(url));
    else
        platform::openUrl(QUrl(url), QApplication::activeWindow());
}

// ==== The window ========================================================================

void LBWelcomeWindowController::windowDidLoad()
{
    QMainWindow* window = mainWindow();
    window->setWindowTitle(tr("Welcome to Veltrin"));
    auto* content = new QWidget;
    content->setFixedSize(pageWidth, pageHeight + barHeight);
    window->setCentralWidget(content);
    _buttonBar = content;

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(0, pageHeight, pageWidth, 2);

    _showAtLaunchCheckBox = new QCheckBox(tr("Show this window when Veltrin starts"), content);
    _showAtLaunchCheckBox->adjustSize();
    _showAtLaunchCheckBox->move(20, pageHeight + (barHeight - _showAtLaunchCheckBox->height()) / 2);
    // Offered once the user has seen the window: the first launch always shows it.
    _showAtLaunchCheckBox->setVisible(
        defaults().boolForKey(QStringLiteral("WelcomeWindowAlreadyShown")));
    _showAtLaunchCheckBox->setChecked(!defaults().boolForKey(QStringLiteral("SkipWelcomeWindow")));

    _continueButton = new QPushButton(welcomeString("Continue"), content);
    _continueButton->setDefault(true);
    _continueButton->setMinimumWidth(100);
    _continueButton->adjustSize();
    _continueButton->move(pageWidth - 20 - _continueButton->width(),
                          pageHeight + (barHeight - _continueButton->height()) / 2);
    connect(_continueButton, &QPushButton::clicked, this,
            &LBWelcomeWindowController::continueAction);
    // The window is no dialog, so nothing gives its default button Return: Return and Enter
    // press it whatever has the keys (the check box, once offered, has them first), as in a
    // dialog; Space still presses a focused button.
    for (const QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, window);
        connect(shortcut, &QShortcut::activated, _continueButton, &QPushButton::click);
    }

    // Page 1 sits above the button bar (in bottom-up terms at (0, 50)), keeping its size,
    // behind the divider line.
    _page1 = makeFirstPage();
    _page1->setParent(content);
    _page1->setGeometry(0, 0, pageWidth, pageHeight);
    _page1->stackUnder(divider);
    _page1->show();

    if (_atAppLaunch)
        _launchFront = new LaunchFront(*this);

    window->adjustSize();
    window->setFixedSize(window->sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

bool LBWelcomeWindowController::aNewDocumentAwaitsItsLayout()
{
    for (const platform::Document* document :
         platform::DocumentController::sharedDocumentController().documents()) {
        const auto* labels = dynamic_cast<const LBDocument*>(document);
        if (labels && !labels->openedExistingFile() && labels->fileName().isEmpty())
            return true;
    }
    return false;
}

QWidget* LBWelcomeWindowController::makeFirstPage()
{
    auto* page = new QWidget;
    // At the start the new document waits behind this window: the page says where the
    // path goes on from here.
    const QString start =
        _atAppLaunch && aNewDocumentAwaitsItsLayout()
            ? tr("Your new document waits behind this window for the label or paper you print "
                 "on: close this window (Continue, then Close) and pick it in the layout list "
                 "(by maker and product number), or pick a ready-made design. Then add text, "
                 "pictures, shapes and barcodes on the page. Preview mode shows every sheet "
                 "with your contacts merged before you print.")
            : tr("To start a design, choose File > New. Pick the label or paper you print on "
                 "from the layout list (by maker and product number), or a ready-made design, "
                 "then add text, pictures, shapes and barcodes on the page. Preview mode shows "
                 "every sheet with your contacts merged before you print.");
    QVBoxLayout* layout = newPage(
        page, tr("Welcome to Veltrin"),
        {tr("Veltrin designs and prints labels, envelopes, cards and other printed pages: "
            "address labels merged from your contacts, disc labels, name badges, letterheads "
            "and more."),
         start});
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* guide = new QPushButton(tr("User Guide"), page);
    connect(guide, &QPushButton::clicked, this, &LBWelcomeWindowController::userGuideAction);
    buttons->addWidget(guide);
    _videoButton = new QPushButton(tr("Video Tutorials"), page);
    _videoButton->setVisible(!videoTutorialsURL().isEmpty());
    connect(_videoButton, &QPushButton::clicked, this,
            &LBWelcomeWindowController::videoTutorialsAction);
    buttons->addWidget(_videoButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

QWidget* LBWelcomeWindowController::makeSecondPage()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = newPage(
        page, tr("Kits"),
        {tr("Kits are packages of graphics, backgrounds and designs made to go together. "
            "Open a kit package with Veltrin (or double-click it) to import it: it is copied "
            "into your kit library, and you may keep or delete the original."),
         tr("Imported kits appear in the design drawer: click Show Browsers in design mode "
            "and choose the kit browser to browse them by kit, artist, type or colour, and "
            "drag their graphics onto your design.")});
    _downloadLink = new DSClickableURLTextField(page);
    _downloadLink->setStringValue(tr("Download more kits from the kit page."));
    _downloadLink->setMinimumHeight(22);
    _downloadLink->setURLOpener([](const QUrl& url) { openPage(url.toString()); });
    // Only a program built with a kit page mentions one.
    _downloadLink->setVisible(!kitDownloadURL().isEmpty());
    layout->addWidget(_downloadLink);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    _downloadButton = new QPushButton(tr("Download Kits"), page);
    _downloadButton->setVisible(!kitDownloadURL().isEmpty());
    connect(_downloadButton, &QPushButton::clicked, this,
            &LBWelcomeWindowController::gotoDownloadPageAction);
    buttons->addWidget(_downloadButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

// ==== Actions ===========================================================================

void LBWelcomeWindowController::continueAction()
{
    if (_onSecondPage) {
        closeWelcomeWindowAction();
        return;
    }
    window();
    _onSecondPage = true;
    _page2 = makeSecondPage();
    // The link runs over the whole text, in the link colour.
    const QString url = kitDownloadURL();
    if (!url.isEmpty()) {
        platform::AttributedString text = _downloadLink->attributedStringValue();
        const platform::Range all(0, text.length());
        text.addAttribute(platform::LinkAttributeName, QUrl(url), all);
        text.addAttribute(platform::ForegroundColorAttributeName,
                          QColor::fromRgbF(0.098f, 0.384f, 0.6f, 1.0f), all);
        _downloadLink->setAttributedStringValue(text);
    }
    const QRect from = _page1->geometry();
    _page2->setParent(_buttonBar);
    _page2->setGeometry(from.translated(from.width(), 0));
    _page2->stackUnder(_continueButton);
    _page2->show();

    _animation = new QParallelAnimationGroup(this);
    const auto slide = [this](QWidget* page, const QPoint& to) {
        auto* animation = new QPropertyAnimation(page, "pos", _animation);
        animation->setDuration(slideMilliseconds);
        animation->setEndValue(to);
        _animation->addAnimation(animation);
    };
    slide(_page1, QPoint(from.x() - from.width(), from.y()));
    slide(_page2, QPoint(0, from.y()));
    connect(_animation, &QAbstractAnimation::finished, this,
            &LBWelcomeWindowController::animationDidEnd);
    _animation->start(QAbstractAnimation::DeleteWhenStopped);
    _continueButton->setText(welcomeString("Close"));
}

void LBWelcomeWindowController::animationDidEnd()
{
    _animation = nullptr;
    if (_page1 && _page1->parentWidget()) {
        _page1->hide();
        _page1->setParent(nullptr);
    } else if (_page2 && _page2->parentWidget()) {
        _page2->hide();
        _page2->setParent(nullptr);
    }
}

void LBWelcomeWindowController::userGuideAction()
{
    platform::NotificationCenter::defaultCenter().post(KXOpenUserGuide);
}

void LBWelcomeWindowController::videoTutorialsAction()
{
    openPage(videoTutorialsURL());
}

void LBWelcomeWindowController::gotoDownloadPageAction()
{
    openPage(kitDownloadURL());
}

void LBWelcomeWindowController::closeWelcomeWindowAction()
{
    if (_animation) {
        _animation->stop(); // (deletes it)
        _animation = nullptr;
    }
    if (_page2) {
        _page2->hide();
        _page2->setParent(nullptr);
    }
    close();
    didClose(); // (when the window was never shown, closing it ran nothing)
}

void LBWelcomeWindowController::windowWillClose()
{
    didClose();
}

void LBWelcomeWindowController::userTurnedToOtherFiles()
{
    delete _launchFront;
}

void LBWelcomeWindowController::didClose()
{
    if (_closed)
        return;
    _closed = true;
    delete _launchFront;
    if (_showAtLaunchCheckBox)
        defaults().setBool(!_showAtLaunchCheckBox->isChecked(),
                           QStringLiteral("SkipWelcomeWindow"));
    defaults().setBool(true, QStringLiteral("WelcomeWindowAlreadyShown"));
    platform::NotificationCenter::defaultCenter().post(LBWelcomeWindowDidCloseNotification, this);
}
