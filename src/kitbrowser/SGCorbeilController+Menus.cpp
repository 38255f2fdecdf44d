// The types lists, the path bar, the filter menus, the previews, the kit link, the kit
// information sheet, thumbnails and image data, and the tables' callbacks.

#include "kitbrowser/SGCorbeilController.h"

#include "kitbrowser/SGAttachedWindow.h"
#include "kitbrowser/SGCorbeilControllerPrivate.h"
#include "kitbrowser/SGImageBrowserView.h"
#include "kitbrowser/SGPathControl.h"
#include "kitfile/iCorbeilFile.h"
#include "platform/core/FileNames.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/OpenUrl.h"
#include "platform/ui/ShownText.h"

#include <QAction>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace sgbrowser;
using sgstore::Predicate;

namespace {

// Case-insensitive ordering used as the sort comparator for the types and subtypes lists in
// typesInKit.
bool caseInsensitiveLess(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Strips the three-space indent that typesInKit puts before embellishment subtypes. For example, "
// Buttons" becomes "Buttons". A type without that exact indent is returned as it is.
QString withoutIndent(const QString& type)
{
    return type.startsWith(QStringLiteral("   ")) ? type.mid(3) : type;
}

// "Name (Author)", or the name alone without an author.
QString nameWithAuthor(const QString& name, const QString& author)
{
    // For example, "Rose" by "Ann" gives "Rose (Ann)", and "Rose" with an empty author gives
    // "Rose".
    return author.isEmpty() ? name : name + QStringLiteral(" (%1)").arg(author);
}

// Returns an empty pixmap when there is no picture or the target size is empty. Otherwise it
// scales keeping the aspect ratio, so an 800x600 picture fitted into 400x400 comes out as 400x300.
QPixmap fitted(const QImage& picture, const QSize& size)
{
    if (picture.isNull() || size.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// ===== Types =====

QStringList SGCorbeilController::typesInKit(const std::optional<SGKitRecord>& kit,
                                            const QString& matchingAuthor,
                                            const QString& matchingKitType,
                                            const QString& matchingColor, bool primaryColorOnly)
{
    // Tests the primary colour alone, or when primaryColorOnly is false, either the primary colour
    // or membership in the secondary colour names.
    const auto colorTest = [&] {
        const Predicate primary =
            Predicate::equals(QStringLiteral("o.primaryColorName"), matchingColor);
        return primaryColorOnly
                   ? primary
                   : Predicate::anyOf(
                       {primary, Predicate::hasElement(QStringLiteral("o.secondaryColorNames"),
                                                       matchingColor)});
    };
    // Stays default-constructed when none of the branches below sets it.
    Predicate where;
    // A real kit restricts the query to that kit, adding the kit type test or the colour test when
    // one is given. When an author is given, the kit alone is the test.
    if (kit && !kit->isAllKitsItem()) {
        const Predicate theKit{QStringLiteral("o.kit = ?"), {kit->id}};
        if (!matchingAuthor.isEmpty())
            where = theKit;
        else if (!matchingKitType.isEmpty())
            where = Predicate::allOf(
                {theKit, Predicate::equals(QStringLiteral("k.kitType"), matchingKitType)});
        else if (!matchingColor.isEmpty())
            where = Predicate::allOf({theKit, colorTest()});
        else
            where = theKit;
    } else if (d->showLastImport) {
        // The last-import filenames are stored as one string joined by LastImportSeparator. Each
        // name goes through storedPath before it is compared, and a type matches if its kit has
        // any of those filenames.
        QList<Predicate> names;
        const QString stored =
            platform::UserDefaults::standardUserDefaults().stringForKey(LastImportStringKey);
        if (!stored.isEmpty()) {
            for (const QString& name : stored.split(LastImportSeparator))
                names.append(
                    Predicate{QStringLiteral("k.filename = ?"), {platform::storedPath(name)}});
        }
        where = Predicate::anyOf(names);
    } else if (!matchingAuthor.isEmpty()) {
        where = Predicate::equals(QStringLiteral("k.author"), matchingAuthor);
    } else if (!matchingKitType.isEmpty()) {
        where = Predicate::equals(QStringLiteral("k.kitType"), matchingKitType);
    } else if (!matchingColor.isEmpty()) {
        where = colorTest();
    }

    SGCorbeilStore& store = d->openStore();
    // Distinct object types under the chosen filter, with blank types dropped so they never show
    // as rows.
    QStringList types = store.distinctObjectValues(QStringLiteral("type"), where);
    types.removeAll(QString(QLatin1String("")));
    const QString embellishment = d->localized(QStringLiteral("Embellishment"));
    QStringList subtypes;
    // Subtypes are queried only when embellishments are present, with the same filter narrowed to
    // the localized embellishment type.
    if (types.contains(embellishment)) {
        subtypes = store.distinctObjectValues(
            QStringLiteral("subtype"),
            Predicate::allOf({where, Predicate::equals(QStringLiteral("o.type"), embellishment)}));
        subtypes.removeAll(QString(QLatin1String("")));
        std::sort(subtypes.begin(), subtypes.end(), caseInsensitiveLess);
    }
    // Types are sorted, then the embellishment entry is moved to the end and its subtypes follow
    // it with a three-space indent. For example, {Paper, Embellishment, alpha} with subtypes
    // {Ribbons, Buttons} gives alpha, Paper, Embellishment, "   Buttons", "   Ribbons".
    std::sort(types.begin(), types.end(), caseInsensitiveLess);
    if (types.removeAll(embellishment) > 0) {
        types.append(embellishment);
        for (const QString& subtype : subtypes)
            types.append(QStringLiteral("   ") + subtype);
    }
    return types;
}

// ===== Path bar =====

QStringList SGCorbeilController::pathLabels() const
{
    // The mode alone decides which segments the path shows. The selection fields supply their
    // texts.
    const int m = d->mode;
    // Falls back to the localized "All Kits" when there is no selected kit or the selection is the
    // all-kits item.
    const QString kitLabel = d->selectedKit && !d->selectedKit->isAllKitsItem()
                                 ? d->selectedKit->name
                                 : d->localized(QStringLiteral("All Kits"));
    const QString typeLabel = withoutIndent(d->selectedType);
    const QString kits =
        d->localized(d->showLastImport ? QStringLiteral("Last Import") : QStringLiteral("Kits"));
    const QString artists = d->localized(QStringLiteral("Artists"));
    // The selected kit's own author takes precedence over the author chosen in the artists list.
    const QString authorLabel = d->selectedKit && !d->selectedKit->isAllKitsItem()
                                    ? d->selectedKit->author
                                    : d->selectedAuthor;
    const QString kitTypes = d->localized(QStringLiteral("Kit Types"));
    const QString imageTypes = d->localized(QStringLiteral("Image Types"));
    const QString colors = d->localized(QStringLiteral("Colors"));
    // Every path starts with "W". Modes 1 to 18 add one to four segments, and any other mode shows
    // "W" alone. For example, mode 7 gives W, Artists, author, kit, type.
    QStringList labels = {QStringLiteral("W")};
    switch (m) {
    case 1: labels << kits; break;
    case 2: labels << kits << kitLabel; break;
    case 3: labels << kits << kitLabel << typeLabel; break;
    case 4: labels << artists; break;
    case 5: labels << artists << authorLabel; break;
    case 6: labels << artists << authorLabel << kitLabel; break;
    case 7: labels << artists << authorLabel << kitLabel << typeLabel; break;
    case 8: labels << kitTypes; break;
    case 9: labels << kitTypes << d->selectedKitType; break;
    case 10: labels << kitTypes << d->selectedKitType << kitLabel; break;
    case 11: labels << kitTypes << d->selectedKitType << kitLabel << typeLabel; break;
    case 12: labels << imageTypes; break;
    case 13: labels << imageTypes << typeLabel; break;
    case 14: labels << imageTypes << typeLabel << kitLabel; break;
    case 15: labels << colors; break;
    case 16: labels << colors << d->selectedColor; break;
    case 17: labels << colors << d->selectedColor << kitLabel; break;
    case 18: labels << colors << d->selectedColor << kitLabel << typeLabel; break;
    default: break;
    }
    return labels;
}

void SGCorbeilController::configurePathControl()
{
    // Does nothing until the interface is loaded, since the path control and root view are not
    // there before that.
    if (!d->interfaceLoaded)
        return;
    SGPathControl* control = d->currentPathControl();
    const QStringList labels = pathLabels();
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(11);
    // Drawn in the font the widths are measured in.
    control->setFont(font);
    // Each segment's width is its label's advance in the 11-point font plus 20, truncated to whole
    // points.
    const QFontMetricsF metrics(font);
    QList<qreal> widths;
    for (const QString& label : labels)
        widths.append(std::trunc(metrics.horizontalAdvance(label) + 20));

    // Room is the root view's width less both margins. In kit modes it also loses 5 points, plus
    // the cover flow button's width when that button is visible in the kits view.
    qreal room = d->rootView->width() - 2 * d->controlMargin;
    if (isKitMode(d->mode))
        room -= d->coverFlowButton->isVisibleTo(d->kitsView) ? d->coverFlowButton->width() + 5 : 5;
    qreal total = 0;
    for (qreal width : widths)
        total += width;
    const qreal excess = total - room;
    const qsizetype count = widths.size();
    // Too wide: the middle segments shrink first, then the first, then the last; none goes
    // below 15 points.
    if (excess > 0 && count > 0) {
        // Worked example: widths 40, 100, 100, 60 with room 250 give an excess of 50. The middle
        // totals 200, and its slack of 170 covers the excess, so each middle width is scaled by
        // 0.75 to 75. The total then becomes 250.
        qreal middle = 0;
        for (qsizetype i = 1; i + 1 < count; ++i)
            middle += widths[i];
        const qsizetype middleCount = std::max<qsizetype>(0, count - 2);
        const qreal slack = middle - 15 * middleCount;
        const qreal firstSlack = widths.first() - 15;
        const qreal lastSlack = count > 1 ? widths.last() - 15 : 0;
        if (middle > 0 && slack >= excess) {
            for (qsizetype i = 1; i + 1 < count; ++i)
                widths[i] = std::trunc(widths[i] * (1 - excess / middle));
        } else if (slack + firstSlack >= excess) {
            for (qsizetype i = 1; i + 1 < count; ++i)
                widths[i] = 15;
            widths.first() -= excess - slack;
        } else if (count > 1 && slack + firstSlack + lastSlack >= excess) {
            for (qsizetype i = 0; i + 1 < count; ++i)
                widths[i] = 15;
            widths.last() -= excess - slack - firstSlack;
        } else {
            // When even that cannot cover the excess, every segment is set to 15 and the control
            // stays wider than the room.
            for (qreal& width : widths)
                width = 15;
        }
    }
    // The control's width is set to the summed final widths. The cell then gets one segment per
    // label with its width and text.
    total = 0;
    for (qreal width : widths)
        total += width;
    control->setGeometry(control->x(), control->y(), int(total), control->height());
    platform::SegmentedCell* cell = control->cell();
    cell->setSegmentCount(int(count));
    for (int i = 0; i < count; ++i) {
        cell->setWidth(widths[i], i);
        cell->setLabel(labels[i], i);
    }
    control->update();

    // Tool tip: the kit (as the name where the path shows one) and its author.
    static const QSet<int> kitNamed = {2, 3, 6, 7, 11, 14, 17, 18};
    // A kit name is given only in the modes whose path includes a kit segment, and only when the
    // path has more than two labels.
    const QString name = kitNamed.contains(d->mode) && labels.size() > 2
                             ? (d->selectedKit && !d->selectedKit->isAllKitsItem()
                                    ? d->selectedKit->name
                                    : d->localized(QStringLiteral("All Kits")))
                             : QString();
    const QString author = d->selectedKit && !d->selectedKit->isAllKitsItem()
                               ? d->selectedKit->author
                               : d->selectedAuthor;
    // The tip reads "name (author)" when both are present, otherwise whichever one is present.
    // When both are empty it is empty.
    control->setToolTip(!name.isEmpty() && !author.isEmpty()
                            ? QStringLiteral("%1 (%2)").arg(name, author)
                        : !name.isEmpty() ? name
                                          : author);
}

// ===== Filter menus =====

void SGCorbeilController::addColorsToMenu(QMenu* menu)
{
    if (!menu)
        return;
    // The section is a separator, a disabled heading tagged 20, and one checkable item per colour
    // tagged 21 + i. Items are indented three spaces so that actionMenuAction's mid(3) gives back
    // the plain colour name.
    menu->addSeparator();
    QAction* heading = menu->addAction(d->localized(QStringLiteral("Secondary Colors")));
    heading->setData(20);
    heading->setEnabled(false);
    for (int i = 0; i < d->colorNames.size(); ++i) {
        QAction* item = menu->addAction(QStringLiteral("   ") + d->colorNames[i]);
        item->setData(21 + i);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { actionMenuAction(item); });
    }
}

void SGCorbeilController::removeColorsFromMenu(QMenu* menu)
{
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    // Counts the separator, the heading and one item per colour name, matching what
    // addColorsToMenu appends.
    const qsizetype colors = d->colorNames.size() + 2;
    // Only when the colour items are there.
    if (items.size() < colors || items.last()->data().toInt() != 20 + d->colorNames.size())
        return;
    // Removes the trailing block from the menu and deletes each action, so the actions are not
    // left owned by the menu.
    for (qsizetype i = items.size() - colors; i < items.size(); ++i) {
        menu->removeAction(items[i]);
        delete items[i];
    }
}

void SGCorbeilController::actionMenuAction(QAction* sender)
{
    if (!sender)
        return;
    // The tag is the action's data. The title drops the first three characters, which are the
    // indent on the menu items.
    const int tag = sender->data().toInt();
    const QString title = sender->text().mid(3);
    // Tags 0 to 19 form three groups that behave like radio buttons: 0–3 set the orientation
    // filter, 4–12 the paper style and 13–19 the picture count. Checking one item unchecks the
    // others in its group.
    if (tag >= 0 && tag <= 19) {
        const auto group = [](int t) { return t <= 3 ? 0 : t <= 12 ? 1 : 2; };
        if (QMenu* menu = qobject_cast<QMenu*>(sender->parent())) {
            for (QAction* item : menu->actions()) {
                const int other = item->data().toInt();
                // Only items in the sender's own parent menu are unchecked. An item whose data
                // does not convert to an integer reads as 0.
                if (other >= 0 && other <= 19 && group(other) == group(tag) && !item->isSeparator())
                    item->setChecked(false);
            }
        }
        sender->setChecked(true);
        // The first tag of each group, 0, 4 or 13, clears its filter instead of setting it.
        const bool clears = tag == 0 || tag == 4 || tag == 13;
        switch (group(tag)) {
        case 0: d->orientationFilter = clears ? QString() : title; break;
        case 1: d->paperStyleFilter = clears ? QString() : title; break;
        default:
            // The picture count is taken as the integer in the title and reformatted through
            // formatLong.
            d->pictureCountFilter =
                clears ? QString() : platform::formatLong(platform::integerValue(title));
            break;
        }
    } else if (tag >= 21 && tag <= 36) {
        // The item's check has already flipped.
        if (sender->isChecked()) {
            if (!d->secondaryColors.contains(title))
                d->secondaryColors.append(title);
        } else {
            d->secondaryColors.removeAll(title);
        }
    } else {
        return;
    }
    // Re-runs the graphics search with the field's current text so the new filter applies at once.
    d->runSearch(d->graphicsSearchField,
                 d->graphicsSearchField ? d->graphicsSearchField->text() : QString());
}

// ===== Previews =====

int SGCorbeilController::resizePreviewView(QWidget* previewView, QWidget* previewImageView,
                                           const QRect& cellFrameW, QPointF* windowPoint,
                                           QPointF* origPoint, qreal imageHeight)
{
    // Uses the screen holding the root view's window, or the primary screen when there is none.
    // The usable area is inset 10 points on each side, or is 1000x800 when there is no screen at
    // all.
    QWidget* window = d->rootView ? d->rootView->window() : nullptr;
    QScreen* screen =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRectF S = screen ? QRectF(screen->availableGeometry()).adjusted(10, 10, -10, -10)
                            : QRectF(0, 0, 1000, 800);

    // The preview grows to most of the screen's height, or to the picture's height when that
    // is less; the picture area takes what the texts leave, and the width follows it.
    const qreal viewHeight = previewView->height();
    const qreal imageViewHeight = std::max(1, previewImageView->height());
    // Worked example: a usable height of 1000, a view height of 500 and an image area of 400 give
    // a scale of 1.8. A picture 600 high is below 720, so the scale becomes 1.5. The height is
    // then 750, the texts take 100, the image area is 650 and the width is 690.
    qreal scale = S.height() * 0.9 / std::max(1.0, viewHeight);
    if (imageHeight < scale * imageViewHeight)
        scale = imageHeight / imageViewHeight;
    const qreal texts = viewHeight - imageViewHeight;
    const qreal height = std::round(scale * viewHeight);
    // The image area never drops below 40. The width is the image area plus 40, so the preview is
    // roughly square around the picture.
    const qreal imageViewNew = std::max(40.0, height - texts);
    const qreal width = imageViewNew + 40;
    previewView->resize(int(width), int(height));

    // The arrow aims at the left edge of the cell at its vertical middle. The window's global
    // origin turns that into screen coordinates, and origPoint gets the point before any shift.
    const QPointF itemPoint(cellFrameW.x(), cellFrameW.y() + cellFrameW.height() / 2.0);
    const QPointF offset = window ? QPointF(window->mapToGlobal(QPoint(0, 0))) : QPointF();
    QPointF point = itemPoint + offset;
    if (origPoint)
        *origPoint = itemPoint;
    // Kept on screen vertically; the arrow still points at the item.
    if (point.y() - height / 2 < S.top())
        point.ry() += S.top() - (point.y() - height / 2);
    else if (point.y() + height / 2 > S.bottom())
        point.ry() -= point.y() + height / 2 - S.bottom();
    // Side 0 keeps the preview at the left of the item. When the preview plus its 50-point arrow
    // would cross the left edge, it is either shifted right in place, when the space to the right
    // is no larger, or moved to the right of the cell as side 2 and clamped to the right edge.
    int side = 0;
    if (point.x() - width - 50 < S.left()) {
        if (S.right() - point.x() <= point.x() - S.left()) {
            point.rx() += S.left() - (point.x() - width - 50);
        } else {
            side = 2;
            point.rx() = cellFrameW.x() + cellFrameW.width() + offset.x();
            if (point.x() + width + 50 > S.right())
                point.rx() -= point.x() + width + 50 - S.right();
        }
    }
    // The caller receives the final point back in window coordinates, and the return value tells
    // on which side the arrow sits.
    if (windowPoint)
        *windowPoint = point - offset;
    return side;
}

QWidget* SGCorbeilController::previewWindow() const
{
    return d->previewWindow;
}

// Tags joined by commas, bold; the localized "none" in italics when there are none.
void SGCorbeilController::Private::setTagsField(QLabel* field, const QString& tagString) const
{
    const bool tags = !tagString.isEmpty();
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(12);
    font.setBold(tags);
    font.setItalic(!tags);
    field->setFont(font);
    // Stored tags are separated by "|". For example, "lace|vintage" shows as "lace, vintage".
    field->setText(tags ? tagString.split(u'|').join(QStringLiteral(", "))
                        : localized(QStringLiteral("none")));
}

void SGCorbeilController::Private::showPreview(QWidget* view, QLabel* imageView,
                                               const QSize& baseSize, const QImage& picture,
                                               const QRect& cellFrameW, const QColor& fill)
{
    // A picture lower than 400 points is shown as if it were 400; none as 864.
    const qreal imageHeight = picture.isNull() ? 864 : std::max(400, picture.height());
    // The texts are in place, so the picture area is what they leave.
    view->resize(baseSize);
    view->layout()->activate();
    QPointF point, orig;
    const int side = q->resizePreviewView(view, imageView, cellFrameW, &point, &orig, imageHeight);
    // The layout is run again after the resize so that the image view's final size is the one the
    // picture is fitted to.
    view->layout()->activate();
    imageView->setPixmap(fitted(picture, imageView->size()));

    // The attached window draws its arrow toward orig from the side that resizePreviewView chose.
    SGAttachedWindow* window =
        SGAttachedWindow::withView(view, point, orig, rootView->window(), side, 0);
    window->setBorderWidth(0);
    window->setBackgroundColor(fill);
    window->setDrawsRoundCornerBesideArrow(true);
    window->setArrowBaseWidth(50);
    window->setArrowHeight(30);
    window->show();
    // Kept so that closePreviewWindow can detach the reused views and delete this window later.
    previewWindow = window;
}

void SGCorbeilController::showPreviewForKitAtIndex(int index, const QRect& cellFrameW)
{
    // Any open preview is closed first, even when the index turns out to be out of range. Loading
    // the interface makes sure the preview fields exist before they are filled.
    closePreviewWindow();
    d->loadInterface();
    if (index < 0 || index >= d->kitsArray.size())
        return;
    const SGKitRecord kit = d->kitsArray[index];
    d->kitPreviewTitleField->setText(nameWithAuthor(kit.name, kit.author));
    // An empty description shows the localized "none" so the field is never blank.
    d->kitPreviewDescriptionField->setText(
        kit.kitDescription.isEmpty() ? d->localized(QStringLiteral("none")) : kit.kitDescription);
    d->setTagsField(d->kitPreviewTagsField, kit.tagString);
    d->showPreview(d->kitPreviewView, d->kitPreviewImageView, d->kitPreviewBaseSize,
                   platform::uprightPicture(d->kitPreviewPath(kit)), cellFrameW, Qt::white);
}

void SGCorbeilController::showPreviewForGraphicAtIndex(int index, const QRect& cellFrameW)
{
    closePreviewWindow();
    d->loadInterface();
    if (index < 0 || index >= d->graphicsArray.size())
        return;
    const SGObjectRecord object = d->graphicsArray[index];
    // Remembered so that kitLinkAction knows which graphic's kit to open.
    d->previewedGraphic = index;
    d->graphicPreviewTitleField->setText(object.name);
    d->graphicPreviewKitField->setText(nameWithAuthor(object.kit.name, object.kit.author));
    d->setTagsField(d->graphicPreviewTagsField, object.tagString);
    d->showPreview(d->graphicPreviewView, d->graphicPreviewImageView, d->graphicPreviewBaseSize,
                   platform::uprightPicture(imageDataForObjectAtIndex(index)), cellFrameW,
                   QColor(212, 221, 230));
}

void SGCorbeilController::closePreviewWindow()
{
    if (!d->previewWindow)
        return;
    SGAttachedWindow* window = d->previewWindow;
    // The member is cleared before deletion, so a second call returns at the check above.
    d->previewWindow = nullptr;
    // The preview views are kept for the next preview.
    for (QWidget* view : {d->kitPreviewView, d->graphicPreviewView}) {
        // A view is detached only when it still sits in this window. Without that, deleting the
        // window would delete it too, since Qt deletes child widgets with their parent.
        if (view && view->parentWidget() == window) {
            view->hide();
            view->setParent(nullptr);
        }
    }
    // Clears the graphic picture so an old image is not shown while the next preview is set up.
    if (d->graphicPreviewImageView)
        d->graphicPreviewImageView->clear();
    window->hide();
    delete window;
}

void SGCorbeilController::kitLinkAction()
{
    const int index = d->previewedGraphic;
    // An index that is out of range just closes the preview.
    if (index < 0 || index >= d->graphicsArray.size())
        return closePreviewWindow();
    // The kit id is read before closing and clearing state, since those steps can change what the
    // arrays hold.
    const qint64 kitId = d->graphicsArray[index].kit.id;
    closePreviewWindow();
    d->clearBrowsingState();
    // The kits list becomes just that one kit, sorted by name, and mode 1 is opened to show it.
    d->kitsArray = d->openStore().kits({QStringLiteral("id = ?"), {kitId}}, QStringLiteral("name"));
    switchToMode(1, d->mode, false);
}

// ===== Kit information =====

void SGCorbeilController::loadKitInfoAtIndex(int row)
{
    if (row < 0 || row >= d->infoKits.size())
        return;
    const SGKitRecord kit = d->infoKits[row];
    iCorbeilFile file;
    // When the kit file cannot be read, the fields keep whatever they showed before.
    if (!file.readFromURL(platform::fileUrl(d->kitFolder(kit.filename))))
        return;
    const std::shared_ptr<iCorbeilInfo> info = file.info();
    // Fills a field according to its widget type, whether label, button or text view. A name that
    // is not in infoFields, or a widget of another type, is left alone.
    const auto setText = [this](const QString& field, const QString& text) {
        QWidget* widget = d->infoFields.value(field);
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
        else if (auto* button = qobject_cast<QPushButton*>(widget))
            button->setText(platform::titleForMenuItem(text)); // a web address may hold "&"
        else if (auto* view = qobject_cast<QTextEdit*>(widget))
            view->setPlainText(text);
    };
    setText(QStringLiteral("infoTagsField"),
            info->tags().value_or(QStringList()).join(QStringLiteral(", ")));
    setText(QStringLiteral("infoDescriptionField"), info->description());
    const QString type = englishNameForKitType(info->kitType());
    // Only the three known sizes get a text. Any other size leaves the size part empty.
    const QString size = info->kitSize() == VQ12x12KitSize    ? QStringLiteral("12x12 inches")
                         : info->kitSize() == VQLetterKitSize ? QStringLiteral("8.5x11 inches")
                         : info->kitSize() == VQ4x6KitSize    ? QStringLiteral("4x6 inches (brag)")
                                                              : QString();
    // Shows "type, size" when both are known, otherwise whichever is known. Shows nothing when
    // neither is.
    setText(QStringLiteral("infoKitTypeField"), !type.isEmpty() && !size.isEmpty()
                                                    ? QStringLiteral("%1, %2").arg(type, size)
                                                : type.isEmpty() ? size
                                                                 : type);
    // The artist picture is read from Artist.jpg in the kit's folder and fitted to the label's
    // current size.
    if (auto* artist =
            qobject_cast<QLabel*>(d->infoFields.value(QStringLiteral("infoArtistImageView"))))
        artist->setPixmap(fitted(
            platform::uprightPicture(d->kitFolder(kit.filename) + QStringLiteral("/Artist.jpg")),
            artist->size()));
    // The designer and the owner fill the same seven fields, named by prefix. For example, the
    // designer's web address goes to "infoDesignerURLField".
    for (const auto& [who, contact] :
         {std::pair{QStringLiteral("Designer"), info->designerContact()},
          std::pair{QStringLiteral("Owner"), info->ownerContact()}}) {
        const QString prefix = QStringLiteral("info") + who;
        setText(prefix + QStringLiteral("NameField"), contact.name);
        setText(prefix + QStringLiteral("ContactNameField"), contact.contactName);
        setText(prefix + QStringLiteral("URLField"), contact.URL);
        setText(prefix + QStringLiteral("EmailField"), contact.emailAddress);
        setText(prefix + QStringLiteral("PhoneField"), contact.phoneNumber);
        setText(prefix + QStringLiteral("DescriptionField"), contact.description);
        setText(prefix + QStringLiteral("AddressView"), contact.address);
    }
    // Every commercial licence reads "Commercial".
    const QString license = info->licenseType();
    const bool commercial = license == VQCommercialLicense
                            || license == VQCommercialExclusiveLicense
                            || license == VQCommercialNonExclusiveLicense;
    // Any licence type other than the three commercial ones shows "Public Domain".
    setText(
        QStringLiteral("infoLicenseField"),
        d->localized(commercial ? QStringLiteral("Commercial") : QStringLiteral("Public Domain")));
    const QVariant price = info->suggestedRetailPrice();
    // A missing price shows nothing. An integer price is formatted without decimals, and any other
    // value goes through format2f.
    setText(QStringLiteral("infoPriceField"), !price.isValid() ? QString()
                                              : platform::isIntegerType(price.typeId())
                                                  ? platform::formatLong(price.toLongLong())
                                                  : platform::format2f(price.toDouble()));
    setText(QStringLiteral("infoCurrencyField"), info->currency());
    setText(QStringLiteral("infoCopyrightField"), info->copyright());
    setText(QStringLiteral("infoLicenseAgreementView"), info->licenseAgreement());
    // A missing releases list becomes empty. The release table reloads and reads its rows through
    // tableViewObjectValue.
    d->infoReleases = info->releases().value_or(QVariantList());
    d->reloadTable(d->infoReleaseTable);
}

void SGCorbeilController::openURL(int tag)
{
    // Tag 1 selects the designer's address and any other tag selects the owner's.
    QWidget* field = d->infoFields.value(tag == 1 ? QStringLiteral("infoDesignerURLField")
                                                  : QStringLiteral("infoOwnerURLField"));
    auto* button = qobject_cast<QPushButton*>(field);
    // The address is read back from the button text through textOfMenuItem. An empty address opens
    // nothing.
    const QString address = button ? platform::textOfMenuItem(button->text()) : QString();
    if (!address.isEmpty())
        platform::openUrl(QUrl::fromUserInput(address), button->window());
}

// ===== Thumbnails and image data =====

std::shared_ptr<platform::Image> SGCorbeilController::thumbnailAtIndex(int index) const
{
    // Returns null for an index outside the graphics list.
    if (index < 0 || index >= d->graphicsArray.size())
        return nullptr;
    return platform::Image::fromFile(d->thumbnailPath(d->graphicsArray[index], false));
}

QByteArray SGCorbeilController::imageDataForObjectAtIndex(int index) const
{
    // Returns empty data for an index outside the graphics list, and otherwise the bytes of the
    // object's image file.
    if (index < 0 || index >= d->graphicsArray.size())
        return QByteArray();
    return Private::readFile(imagePathForObject(d->graphicsArray[index]));
}

// ===== Tables =====

QVariant SGCorbeilController::tableViewObjectValue(const QString& table, const QString& column,
                                                   int row) const
{
    if (row < 0)
        return QVariant();
    if (table == QLatin1String("homeTable")) {
        // Seven fixed rows whose order matches the modes array in tableViewRowActivated. Row 5,
        // and any row past 6, shows an empty string.
        static const char* labels[] = {"Kits",   "Artists", "Kit Types",  "Image Types",
                                       "Colors", "",        "Last Import"};
        return row < 7 && row != 5 ? d->localized(QString::fromLatin1(labels[row])) : QString();
    }
    // The intermediate and colours tables both show namesArray. Rows past its end show an empty
    // string.
    if (table == QLatin1String("intermediateTable") || table == QLatin1String("colorsTable"))
        return row < d->namesArray.size() ? d->namesArray[row] : QString();
    if (table == QLatin1String("deleteTable")) {
        if (row >= d->deleteKits.size())
            return QVariant();
        // The checkbox column shows the row's flag, reading false when deleteFlags is shorter than
        // the kits list.
        if (column == QLatin1String("checkbox"))
            return row < d->deleteFlags.size() && d->deleteFlags[row];
        return nameWithAuthor(d->deleteKits[row].name, d->deleteKits[row].author);
    }
    if (table == QLatin1String("infoKitTable"))
        return row < d->infoKits.size()
                   ? nameWithAuthor(d->infoKits[row].name, d->infoKits[row].author)
                   : QString();
    if (table == QLatin1String("infoReleaseTable")) {
        // Newest first.
        const qsizetype index = d->infoReleases.size() - 1 - row;
        if (index < 0)
            return QVariant();
        const QVariantMap release = d->infoReleases[index].toMap();
        // The date column shows only the date part, in the locale's short format.
        if (column == QLatin1String("date"))
            return QLocale().toString(release.value(VQReleaseDate).toDateTime().date(),
                                      QLocale::ShortFormat);
        if (column == QLatin1String("version"))
            return release.value(VQReleaseVersion);
        return release.value(VQReleaseSummary);
    }
    return QVariant();
}

void SGCorbeilController::tableViewSetObjectValue(const QString& table, const QVariant& value,
                                                  const QString& column, int row)
{
    Q_UNUSED(value);
    Q_UNUSED(column);
    // Only the delete table is editable. Any edit flips the row's flag whatever value arrives, and
    // rows outside deleteFlags are ignored.
    if (table != QLatin1String("deleteTable") || row < 0 || row >= d->deleteFlags.size())
        return;
    d->deleteFlags[row] = !d->deleteFlags[row];
    // The delete button is enabled while at least one kit is flagged.
    if (d->deleteButton)
        d->deleteButton->setEnabled(d->deleteFlags.contains(true));
}

void SGCorbeilController::tableViewSelectionDidChange(const QString& table, int selectedRow)
{
    // The kit information table loads that kit's details. Other tables treat a selected row as an
    // activation, and a cleared selection (-1) is ignored.
    if (table == QLatin1String("infoKitTable"))
        loadKitInfoAtIndex(selectedRow);
    else if (selectedRow >= 0)
        tableViewRowActivated(table, selectedRow);
}

void SGCorbeilController::tableViewRowActivated(const QString& table, int selectedRow)
{
    // The delete, release and information tables keep their selections and open no level.
    if (selectedRow < 0 || table == QLatin1String("deleteTable")
        || table == QLatin1String("infoReleaseTable") || table == QLatin1String("infoKitTable"))
        return;
    QTableView* view = d->tableNamed(table);
    // Signals are blocked while clearing, so the clearing does not reach
    // tableViewSelectionDidChange again as a new selection.
    const auto clearSelection = [view] {
        if (view) {
            const QSignalBlocker quiet(view->selectionModel());
            view->clearSelection();
        }
    };
    if (table == QLatin1String("homeTable")) {
        // Row 6 opens mode 1 like row 0, but with showLastImport set. Row 5 has no mode and only
        // clears the selection.
        static const int modes[] = {1, 4, 8, 12, 15, -1, 1};
        if (selectedRow >= 7 || modes[selectedRow] < 0)
            return clearSelection();
        // Set before switching, so that the path labels and the types query see the last-import
        // choice.
        d->showLastImport = selectedRow == 6;
        clearSelection();
        d->levelOpened();
        switchToMode(modes[selectedRow], d->mode, true);
        return;
    }
    // A row past the names list only clears the selection.
    if (selectedRow >= d->namesArray.size())
        return clearSelection();
    const QString name = d->namesArray[selectedRow];
    const int m = d->mode;
    // The mode decides which selection the name fills, and the next mode, m + 1, shows it. For
    // example, choosing "Paper" in mode 12 sets selectedType and opens mode 13, whose path ends
    // with that type. Other modes only clear the selection.
    if (m == 2 || m == 6 || m == 10 || m == 12 || m == 17)
        d->selectedType = name;
    else if (m == 8)
        d->selectedKitType = name;
    else if (m == ColorMode)
        d->selectedColor = name;
    else
        return clearSelection();
    clearSelection();
    d->levelOpened();
    switchToMode(m + 1, m, true);
}
