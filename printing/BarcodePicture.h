#pragma once
// A barcode drawn on a white picture, for the illustrations of the label and scale settings.

#include "platform/report/ReportEngine.h"

#include <QPainter>
#include <QPixmap>

namespace Printing {

inline QPixmap BarcodePicture(const QString& code, int width, int height)
{
    QPixmap pix(width, height);
    pix.fill(Qt::white);
    QPainter p(&pix);
    DrawBarcode(p, QRectF(0, 0, width, height), QStringLiteral("ean13"), code);
    return pix;
}

} // namespace Printing
