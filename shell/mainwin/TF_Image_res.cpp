#include "shell/mainwin/TF_Image_res.h"

#include "core/util/LunarCalendar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

struct Festival {
    bool lunar;
    const char* day;
    const char* name;
    QRgb from, to;
};

// In the order of the pictures; the last one that holds wins.
const Festival kFestivals[12] = {
    {true, "05-05", "端午节", 0x2e7d32, 0x81c784},  {false, "03-08", "妇女节", 0xad1457, 0xf48fb1},
    {false, "10-01", "国庆节", 0xb71c1c, 0xffb300}, {false, "05-01", "劳动节", 0xe65100, 0xffcc80},
    {false, "02-14", "情人节", 0xc2185b, 0xf8bbd0}, {true, "01-01", "春节", 0xb71c1c, 0xff7043},
    {false, "04-01", "愚人节", 0x4527a0, 0xb39ddb}, {false, "01-01", "元旦", 0x1565c0, 0x90caf9},
    {true, "01-15", "元宵节", 0xc62828, 0xffca28},  {false, "03-12", "植树节", 0x1b5e20, 0xaed581},
    {true, "08-15", "中秋节", 0x0d47a1, 0xffe082},  {true, "09-09", "重阳节", 0x6d4c41, 0xffcc80},
};

QPixmap festivalPicture(int number)
{
    const Festival& f = kFestivals[number - 1];
    QPixmap pm(TF_Image_res::Width, TF_Image_res::Height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(f.from));
    g.setColorAt(1, QColor(f.to));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPoint(70, 300), 120, 120);
    p.drawEllipse(QPoint(430, 60), 90, 90);
    p.setBrush(QColor(255, 255, 255, 25));
    p.drawEllipse(QPoint(380, 330), 60, 60);
    p.setPen(Qt::white);
    QFont big = p.font();
    big.setPixelSize(64);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 90, pm.width(), 100), Qt::AlignCenter, QString::fromUtf8(f.name));
    QFont small = p.font();
    small.setPixelSize(26);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, 200, pm.width(), 50), Qt::AlignCenter, QStringLiteral("祝您节日快乐！"));
    // The close area of the window's top right corner.
    small.setPixelSize(15);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRect(405, 11, 68, 27), Qt::AlignCenter, QStringLiteral("关闭 ×"));
    return pm;
}

} // namespace

int FestivalPictureNumber(const QDate& date)
{
    if (!date.isValid()) return 0;
    const QString solar = date.toString(QStringLiteral("MM-dd"));
    const QString lunar = FormatDateKind(1, date);
    int picture = 0;
    for (int i = 0; i < 12; ++i) {
        const QString day = QString::fromLatin1(kFestivals[i].day);
        if ((kFestivals[i].lunar ? lunar : solar) == day) picture = i + 1;
    }
    return picture;
}

QString FestivalName(int picture)
{
    return picture >= 1 && picture <= 12 ? QString::fromUtf8(kFestivals[picture - 1].name) : QString();
}

TF_Image_res::TF_Image_res(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("F_Image_res"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Width, Height);
    for (int i = 0; i < 12; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("I%1").arg(i + 1));
        l->setGeometry(0, 0, Width, Height);
        l->hide();
        l->installEventFilter(this);
        m_pictures[size_t(i)] = l;
    }
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(405, 11, 68, 27);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);
    Label1->raise();

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - Width + 1, area.bottom() - Height + 1);
    }
}

void TF_Image_res::ShowPicture(int number)
{
    for (int i = 0; i < 12; ++i) {
        QLabel* l = m_pictures[size_t(i)];
        if (i + 1 == number) {
            if (l->pixmap().isNull()) l->setPixmap(festivalPicture(number));
            l->show();
        } else {
            l->hide();
        }
    }
    Label1->raise();
}

int TF_Image_res::VisiblePicture() const
{
    for (int i = 0; i < 12; ++i)
        if (!m_pictures[size_t(i)]->isHidden()) return i + 1;
    return 0;
}

void TF_Image_res::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TF_Image_res::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TF_Image_res* ShowFestivalPicture(const QDate& date, QWidget* parent)
{
    const int picture = FestivalPictureNumber(date);
    if (picture == 0) return nullptr;
    auto* w = new TF_Image_res(parent);
    w->ShowPicture(picture);
    w->show();
    return w;
}
