/*
 * Moves the company data between the Company table, a CompanyInfo and the program-wide copies, and
 * turns a chosen picture file into the bytes stored as the logo. At start LoadCompany reads and
 * then applies; after an edit the caller must apply as well as save, since SaveCompany leaves the
 * program-wide copies alone. The logo travels as encoded bytes, and ApplyCompany decodes them into
 * CompanyLogo.
 */
#include "shell/settings/CompanyStore.h"
#include "platform/ErrorClass.h"
#include "platform/Reasons.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

CompanyInfo ReadCompany(QSqlDatabase db)
{
    TMyADOQuery q(db);
    q.SQL.Add(QStringLiteral("select * from Company"));
    q.Open();
    CompanyInfo info;
    if (q.IsEmpty()) return info;
    q.First();
    info.C_Name = q.FieldByName("C_Name").AsString();
    info.C_Address = q.FieldByName("C_Address").AsString();
    info.C_PostalCode = q.FieldByName("C_PostalCode").AsString();
    info.C_Tel = q.FieldByName("C_Tel").AsString();
    info.C_Fax = q.FieldByName("C_Fax").AsString();
    info.C_Net = q.FieldByName("C_Net").AsString();
    info.C_Image = q.FieldByName("C_Image").AsBytes();
    return info;
}

void SaveCompany(const CompanyInfo& info)
{
    // The delete has no condition, so surplus rows go too and exactly one row remains. Outside a
    // shared transaction, a failed insert would leave the table empty.
    InTransaction([&] {
        TMyADOQuery del;
        del.SQL.Add(QStringLiteral("delete from Company"));
        del.ExecSQL();
        TMyADOQuery ins;
        ins.SQL.Add(QStringLiteral("insert into Company(C_Name,C_Address,C_PostalCode,C_Tel,C_Fax,C_Net,C_Image) "
                                   "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"));
        ins.Param(QStringLiteral("v0"), info.C_Name);
        ins.Param(QStringLiteral("v1"), info.C_Address);
        ins.Param(QStringLiteral("v2"), info.C_PostalCode);
        ins.Param(QStringLiteral("v3"), info.C_Tel);
        ins.Param(QStringLiteral("v4"), info.C_Fax);
        ins.Param(QStringLiteral("v5"), info.C_Net);
        // An empty logo is bound as a null of byte-array type, so the column holds null and not a
        // zero-length value.
        ins.Param(QStringLiteral("v6"),
                  info.C_Image.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(info.C_Image));
        ins.ExecSQL();
    });
}

void ApplyCompany(const CompanyInfo& info)
{
    CompanyName = info.C_Name;
    CompanyAddress = info.C_Address;
    CompanyPostCode = info.C_PostalCode;
    CompanyTel = info.C_Tel;
    CompanyFax = info.C_Fax;
    CompanyWeb = info.C_Net;
    CompanyLogoStream = info.C_Image;
    // Cleared first, because without new image data nothing is decoded and the previous logo would
    // otherwise stay.
    CompanyLogo = QImage();
    if (!info.C_Image.isEmpty()) CompanyLogo.loadFromData(info.C_Image, "JPEG");
}

bool LoadCompany(QSqlDatabase db, QString* error)
{
    CompanyInfo info;
    try {
        // Read into a local, so that an exception halfway leaves the program-wide copies as they
        // were.
        info = ReadCompany(db);
    } catch (const EDatabaseError& e) {
        if (error) *error = e.Message();
        return false;
    }
    ApplyCompany(info);
    return true;
}

QByteArray ImageToJpeg(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return data;
}

// The format is detected from the content, not the file extension: a PNG named logo.jpg is still
// converted. *jpeg is written only on success and must not be null, while error may be.
bool PictureFileToJpeg(const QString& fileName, QByteArray* jpeg, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法打开图片文件：%1").arg(Reasons::File(file, fileName));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty()) {
        if (error) *error = QStringLiteral("不支持的图片格式，请选择图片文件！");
        return false;
    }
    QImage image = reader.read(); // an animation: its first picture
    if (image.isNull()) {
        ErrorClass::LogRaw(QStringLiteral("%1: %2").arg(fileName, reader.errorString()));
        if (error) *error = QStringLiteral("读取图片失败：图片文件已损坏或不完整（%1）").arg(fileName);
        return false;
    }
    // Reached only after the picture decoded, so a damaged JPEG has already been refused. Keeping
    // the original bytes avoids the quality loss of a second compression.
    if (format == "jpeg" || format == "jpg") {
        *jpeg = bytes;
        return true;
    }
    // Every other format the picker offers is stored as JPEG; transparent parts become white
    // (JPEG has no transparency, and printed documents are white).
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // Ends the painting before flat is assigned, so the drawing is complete and image can
        // share its pixels.
        painter.end();
        image = flat;
    }
    *jpeg = ImageToJpeg(image);
    return true;
}
