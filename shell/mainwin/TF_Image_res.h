#pragma once
// The festival picture: a small borderless window in the bottom right corner of the screen with
// the picture of today's festival, shown once after the start (the main window's Timer_jrtx).
// Esc, a click on the picture or on the close area in its top right corner closes it; it frees
// itself when closed.

#include <QDate>
#include <QWidget>
#include <array>

class QLabel;

// The festival of the day: 1 to 12 (the pictures I1 to I12), 0 for none. When a day is two
// festivals, the later one of the list wins:
//   1 lunar 05-05   2 03-08   3 10-01   4 05-01   5 02-14   6 lunar 01-01
//   7 04-01         8 01-01   9 lunar 01-15     10 03-12  11 lunar 08-15   12 lunar 09-09
int FestivalPictureNumber(const QDate& date);

// The festival's name ("端午节", ...); empty for 0.
QString FestivalName(int picture);

class TF_Image_res : public QWidget {
    Q_OBJECT
public:
    explicit TF_Image_res(QWidget* parent = nullptr);

    // Makes picture I<number> visible (1..12).
    void ShowPicture(int number);
    int VisiblePicture() const;

    static constexpr int Width = 487;
    static constexpr int Height = 365;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLabel*, 12> m_pictures{};
    QLabel* Label1 = nullptr;
};

// Creates the window with the day's picture and shows it without waiting; null (and nothing
// shown) when the day is no festival.
TF_Image_res* ShowFestivalPicture(const QDate& date, QWidget* parent = nullptr);
