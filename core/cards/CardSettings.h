#pragma once
// The member card reader settings. The Sys_Setup row (IC, IC_LX, IC_DK, IC_MM) is the master; the
// section [IC] of "Sys_Setup.ini" holds the copy the read sequences use (ICzt, IClx, ICdk, ICPWD,
// and SecNr / adr, which no screen writes). The main window copies the row into the section at every
// start (WriteCardReaderSection).
//
// The card password is stored enciphered: EncryptStr under the installation key
// (core/util/Cipher.h) in Sys_Setup.IC_MM; in the file that text is kept protected like every secret
// there (platform/ProtectedSecret.h), which makes the file its owner's only. An empty password is
// empty in both places. The clear password exists only in memory (the settings box, a read).

#include <QString>

namespace cards {

inline constexpr const char* kCardIniFile = "Sys_Setup.ini";
inline constexpr const char* kCardSection = "IC";

enum CardKind { Card4442 = 0, CardM1 = 1 };

// The factory codes of new cards: the 4442 transport code and the M1 transport key A.
inline constexpr const char* kInitial4442Password = "FFFFFF";
inline constexpr const char* kInitialM1Key = "FFFFFFFFFFFF";

struct CardSettings {
    bool enabled = false; // ICzt: "启用IC卡"
    int kind = Card4442;  // IClx: 0 "4442卡", 1 "M1卡"
    int port = 0;         // ICdk: 0 "COM1" .. 3 "USB": the n-th reader
    QString password;     // ICPWD deciphered; empty when none is stored or it cannot be deciphered
    bool passwordLost = false; // ICPWD holds a value that cannot be deciphered (changed, key gone)
    int sector = 0;       // SecNr: M1 sector to authenticate
    int block = 1;        // adr: M1 block that holds the card number
};

// The section of "<home>/Sys_Setup.ini" as it is now.
CardSettings ReadCardSettings();

// The stored form of a password (Sys_Setup.IC_MM): EncryptStr of the text; empty for empty.
QString EncipherCardPassword(const QString& clear);
// The password back from its stored form; empty (and *ok false) when it cannot be deciphered.
QString DecipherCardPassword(const QString& stored, bool* ok = nullptr);

// Writes ICzt, IClx, ICdk and ICPWD (`stored` is the table's enciphered form; kept protected).
// False with the reason when the file cannot be written, or when the installation's secret key is
// unavailable (ICPWD is left as it was then; the other keys are written).
bool WriteCardReaderSection(bool enabled, int kind, int port, const QString& stored, QString* error = nullptr);

// The refusal of the settings box for these values, or empty: only a ticked box tests the
// password ("IC卡密码不能为空，请重新输入！", "...必须是6位..." for 4442, "...必须是12位..." for M1).
QString CheckCardSettings(bool enabled, int kind, const QString& password);

// Saves the settings: the Sys_Setup row, then the section. `password` is the clear text as typed
// (trimmed here). Throws EDatabaseError when the row cannot be written (nothing written then);
// false with the reason when the password cannot be protected (nothing written) or the file
// cannot be written.
bool SaveCardSettings(bool enabled, int kind, int port, const QString& password, QString* error = nullptr);

// The hint of the settings box for a card kind.
QString InitialPasswordHint(int kind);

} // namespace cards
