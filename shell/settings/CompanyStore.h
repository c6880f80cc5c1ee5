#pragma once
// The one Company row (the shop's own name, address and logo for printouts): reading it,
// replacing it, and copying it into the program-wide company settings.
//
//     QString error;
//     if (!LoadCompany(db, &error)) { show error }        // start of the main window
//
//     CompanyInfo c = ReadCompany();                       // the company dialog
//     SaveCompany(c);                                      // throws EDatabaseError
//     ApplyCompany(c);

#include <QByteArray>
#include <QImage>
#include <QSqlDatabase>
#include <QString>

struct CompanyInfo {
    QString C_Name;
    QString C_Address;
    QString C_PostalCode;
    QString C_Tel;
    QString C_Fax;
    QString C_Net;
    QByteArray C_Image; // JPEG data; empty = no logo (null in the table)
};

// "select * from Company": the first row, or empty texts and no logo when there is none.
// Throws EDatabaseError.
CompanyInfo ReadCompany(QSqlDatabase db = QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));

// Replaces the row in one transaction of RmoHelper (every row deleted, one inserted);
// on an error nothing changes and EDatabaseError is thrown.
void SaveCompany(const CompanyInfo& info);

// CompanyName ... CompanyWeb, CompanyLogoStream (the JPEG data) and CompanyLogo (the
// picture, null when there is none or the data is not a picture).
void ApplyCompany(const CompanyInfo& info);

// Start of the program: reads the row and fills the copies. On failure returns false with
// the database's message in *error and changes no copy.
bool LoadCompany(QSqlDatabase db, QString* error);

// A picture file as logo data: a JPEG file is taken as it is, a picture of any other format the
// program reads (the formats the picker offers: bmp, png, gif, ...) is converted to JPEG; a file
// that is no readable picture is refused with a message in *error.
bool PictureFileToJpeg(const QString& fileName, QByteArray* jpeg, QString* error);

// JPEG data of a picture (default quality).
QByteArray ImageToJpeg(const QImage& image);
