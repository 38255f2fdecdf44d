/*
 * Runs a drag session either through the runner a test installed or through a QDrag, and publishes
 * the running session in a file-level pointer so destinations in this process can recognise it.
 * The Drag owns its mime data until exec() hands it to a QDrag; the destructor deletes it only
 * when that never happened. DraggingInfo takes source and image rectangle from the current session
 * only when the event carries that session's own data.
 */
#include "platform/ui/Drag.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace platform {

namespace {

Drag* currentDrag = nullptr;

Drag::Runner& runner()
{
    static Drag::Runner r;
    return r;
}

} // namespace

Drag::Drag(QWidget* source) : _source(source), _mimeData(new QMimeData), _pasteboard(_mimeData)
{}

Drag::~Drag()
{
    // A session destroyed while still current clears the pointer, so Drag::current() never returns
    // a dead session.
    if (currentDrag == this)
        currentDrag = nullptr;
    if (!_handedOver)
        delete _mimeData;
}

void Drag::setImage(const QImage& image, const QPoint& hotSpot)
{
    _image = image;
    _hotSpot = hotSpot;
}

Drag* Drag::current()
{
    return currentDrag;
}

void Drag::setRunner(Runner r)
{
    runner() = std::move(r);
}

Qt::DropAction Drag::exec(Qt::DropActions supportedActions, Qt::DropAction defaultAction)
{
    // Saved and restored around the run, so a drag started inside another's exec() gives the outer
    // one back when it returns.
    Drag* const previous = currentDrag;
    currentDrag = this;
    Qt::DropAction result = Qt::IgnoreAction;
    if (runner()) {
        result = runner()(*this);
    } else {
        // QDrag owns the data from here and deletes it with itself.
        auto* drag = new QDrag(_source);
        drag->setMimeData(_mimeData);
        _handedOver = true;
        if (!_image.isNull()) {
            drag->setPixmap(QPixmap::fromImage(_image));
            drag->setHotSpot(_hotSpot);
        }
        // The QPointer turns null if the QDrag is deleted during its exec(); only a drag still
        // alive is scheduled for deletion.
        QPointer<QDrag> guard(drag);
        result = drag->exec(supportedActions, defaultAction);
        if (guard)
            guard->deleteLater();
    }
    currentDrag = previous;
    return result;
}

DraggingInfo::DraggingInfo(const QDropEvent* event, const QPointF& location, double scale)
    : _location(location),
      _pasteboard(const_cast<QMimeData*>(event->mimeData())),
      _actions(event->possibleActions()),
      _modifiers(event->modifiers()),
      _scale(scale > 0.0 ? scale : 1.0)
{
    const Drag* drag = Drag::current();
    // Matching the mime data object itself tells this session's drop apart from any other drag's.
    if (drag && drag->mimeData() == event->mimeData()) {
        _source = drag->source();
        _imageRect = drag->imageRectAroundPointer();
    } else {
        _source = event->source();
    }
}

DraggingInfo::DraggingInfo(QMimeData* data, const QPointF& location)
    : _location(location), _pasteboard(data), _actions(Qt::CopyAction), _scale(1.0)
{}

QPointF DraggingInfo::draggedImageLocation() const
{
    if (_imageRect.isEmpty())
        return _location;
    // The image's lower-left corner, from the pointer, in the destination's units.
    return _location + QPointF(_imageRect.left(), _imageRect.top() + _imageRect.height()) / _scale;
}

} // namespace platform
