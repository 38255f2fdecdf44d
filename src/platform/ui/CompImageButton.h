#pragma once

// An image button with its title drawn over the picture, centred, in the title colour
// (black unless set).

#include "platform/core/VeltrinPlatformExport.h"
#include "platform/ui/ImageButton.h"

#include <QColor>

namespace platform {

class VELTRIN_PLATFORM_EXPORT CompImageButton : public ImageButton
{
    Q_OBJECT
public:
    explicit CompImageButton(QWidget* parent = nullptr);

    void setTitleColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _titleColor = Qt::black;
};

} // namespace platform
