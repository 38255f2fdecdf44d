// Reading a kit: the manifest, checked whole before anything changes, then the thumbnails
// and the pictures of the package.

#include "kitfile/iCorbeilFile.h"

#include "kitfile/KitPackage.h"
#include "kitfile/ManifestValues.h"
#include "platform/core/Error.h"
#include "platform/core/FileNames.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PropertyList.h"
#include "platform/drawing/Image.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <vector>

using kitfile::quoted;

namespace {

// What a manifest value must be. Numbers may also be numeric text and are stored back
// as numbers; file names must be plain names.
enum class Kind { Text, FileName, Number, Date, TextList, Dictionary, DictionaryList };

// One expected key of a manifest dictionary; a dictionary or a list of dictionaries also points to
// the table its entries are checked against.
struct Field
{
    // The key is held by address and read only while a manifest is checked.
    const QString* key;
    Kind kind;
    const std::vector<Field>* fields = nullptr; // of a dictionary or its list's entries
};

const QString UUIDKey = QStringLiteral("UUID");

const std::vector<Field> contactFields = {
    {&VQAddress, Kind::Text},      {&VQContactName, Kind::Text}, {&VQDescription, Kind::Text},
    {&VQEmailAddress, Kind::Text}, {&VQName, Kind::Text},        {&VQPhoneNumber, Kind::Text},
    {&VQURL, Kind::Text},
};

const std::vector<Field> licenseFields = {
    {&VQLicenseType, Kind::Text},
    {&VQLicenseManufacturerSuggestedRetailPrice, Kind::Number},
    {&VQLicenseRetailPriceCurrency, Kind::Text},
    {&VQLicenseAgreement, Kind::Text},
    {&VQLicenseCopyright, Kind::Text},
};

const std::vector<Field> releaseFields = {
    {&VQReleaseDate, Kind::Date},
    {&VQReleaseVersion, Kind::Text},
    {&VQReleaseSummary, Kind::Text},
};

const std::vector<Field> colorFields = {
    {&VQName, Kind::Text},
    {&VQColorActual, Kind::Text},
};

const std::vector<Field> graphicFields = {
    {&VQName, Kind::Text},
    {&VQTags, Kind::TextList},
    {&VQType, Kind::Text},
    {&VQSubType, Kind::Text},
    {&VQFilename, Kind::FileName},
    {&VQPrimaryColor, Kind::Text},
    {&VQPrimaryColorActual, Kind::Text},
    {&VQSecondaryColors, Kind::DictionaryList, &colorFields},
    {&VQOrientation, Kind::Text},
    {&VQPaperType, Kind::Text},
    {&VQNumberOfPictures, Kind::Number},
    {&VQThumbnailFilename, Kind::FileName},
    {&VQDetailThumbnailFilename, Kind::FileName},
};

// Only the listed keys are checked. A missing key passes, and keys not listed stay in the manifest
// unchecked.
const std::vector<Field> manifestFields = {
    {&UUIDKey, Kind::Text},
    {&VQKitType, Kind::Text},
    {&VQKitSize, Kind::Text},
    {&VQName, Kind::Text},
    {&VQDescription, Kind::Text},
    {&VQTags, Kind::TextList},
    {&VQDesigner, Kind::Dictionary, &contactFields},
    {&VQOwner, Kind::Dictionary, &contactFields},
    {&VQLicense, Kind::Dictionary, &licenseFields},
    {&VQReleaseHistory, Kind::DictionaryList, &releaseFields},
    {&VQObjects, Kind::DictionaryList, &graphicFields},
};

// A file name of the wrong type reads as "a text"; a string that is not a plain name gets its own
// message in checkValue.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text:
    case Kind::FileName: return QStringLiteral("a text");
    case Kind::Number: return QStringLiteral("a number");
    case Kind::Date: return QStringLiteral("a date");
    case Kind::TextList: return QStringLiteral("a list of texts");
    case Kind::Dictionary: return QStringLiteral("a dictionary");
    case Kind::DictionaryList: return QStringLiteral("a list of dictionaries");
    }
    return QString();
}

// Where an entry of a list stands: "VQObjects item 3", with the graphic's name when it
// has one.
QString itemPlace(const QString& list, qsizetype index, const QVariantMap& entry)
{
    // index counts from zero, so the first entry reads as item 1.
    QString place = QStringLiteral("%1 item %2").arg(list).arg(index + 1);
    const QString name = kitfile::stringValue(entry.value(VQName));
    // The graphic's name is added only for entries of the objects list, and only when it is a
    // non-empty text.
    if (list == VQObjects && !name.isEmpty())
        place += QStringLiteral(" (%1)").arg(quoted(name));
    return place;
}

struct Problem
{
    // The code defaults to a malformed-contents error; checkValue switches it to the
    // unsafe-file-name code for a file name that is not plain.
    iCorbeilErrorCode code = iCorbeilMalformedContentsError;
    QString text;
};

bool checkFields(QVariantMap& map, const std::vector<Field>& fields, const QString& place,
                 Problem& problem);

// Checks one value in place (numbers from text become numbers).
bool checkValue(QVariant& value, const Field& field, const QString& place, Problem& problem)
{
    // where names the value by its chain of keys, each dictionary level adding ", key". A bad file
    // name in the second object therefore reads as the objects key, "item 2", the graphic's quoted
    // name and then the file-name key.
    const QString where = place.isEmpty() ? *field.key : place + QStringLiteral(", ") + *field.key;
    // Sets the problem and returns false, so each type test can end in "|| wrongKind()".
    const auto wrongKind = [&] {
        problem = {iCorbeilMalformedContentsError,
                   QStringLiteral("%1 is not %2").arg(where, kindName(field.kind))};
        return false;
    };
    switch (field.kind) {
    case Kind::Text: return value.typeId() == QMetaType::QString || wrongKind();
    case Kind::FileName:
        if (value.typeId() != QMetaType::QString)
            return wrongKind();
        if (!kitfile::isPlainName(value.toString())) {
            problem = {iCorbeilUnsafeFilenameError, QStringLiteral("%1 %2 is not a plain file name")
                                                        .arg(where, quoted(value.toString()))};
            return false;
        }
        return true;
    // The converted number replaces the value, so a numeric text such as "12" is stored back as
    // the number 12.
    case Kind::Number: value = kitfile::numberValue(value); return value.isValid() || wrongKind();
    case Kind::Date: return value.typeId() == QMetaType::QDateTime || wrongKind();
    case Kind::TextList: return kitfile::stringListValue(value).has_value() || wrongKind();
    case Kind::Dictionary: {
        if (value.typeId() != QMetaType::QVariantMap)
            return wrongKind();
        // toMap returns a copy, so the checked map, with its converted numbers, has to be written
        // back into value.
        QVariantMap map = value.toMap();
        if (!checkFields(map, *field.fields, where, problem))
            return false;
        value = map;
        return true;
    }
    case Kind::DictionaryList: {
        if (value.typeId() != QMetaType::QVariantList)
            return wrongKind();
        QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Every entry must be a dictionary; the first one that is not stops the check and is
            // reported by its number counting from 1.
            if (list[i].typeId() != QMetaType::QVariantMap) {
                problem = {iCorbeilMalformedContentsError,
                           QStringLiteral("%1 item %2 is not a dictionary").arg(where).arg(i + 1)};
                return false;
            }
            QVariantMap entry = list[i].toMap();
            if (!checkFields(entry, *field.fields, itemPlace(where, i, entry), problem))
                return false;
            list[i] = entry;
        }
        value = list;
        return true;
    }
    }
    // Reached only for a value outside the enum's kinds.
    return false;
}

bool checkFields(QVariantMap& map, const std::vector<Field>& fields, const QString& place,
                 Problem& problem)
{
    // Stops at the first bad value, leaving its description in problem; values checked before it
    // may already be converted in map.
    for (const Field& field : fields) {
        auto it = map.find(*field.key);
        if (it != map.end() && !checkValue(*it, field, place, problem))
            return false;
    }
    return true;
}

} // namespace

bool iCorbeilFile::readContents(const QByteArray& data, platform::Error* error)
{
    QString parseError;
    // A document that does not parse and a root that is not a dictionary are reported under
    // different error codes.
    const std::optional<QVariant> root = platform::PropertyList::fromXml(data, &parseError);
    if (!root)
        return platform::Error::fail(
            error, iCorbeilErrorDomain, iCorbeilUnreadableContentsError,
            QStringLiteral("contents.xml is not an XML property list (%1).").arg(parseError));
    if (root->typeId() != QMetaType::QVariantMap)
        return platform::Error::fail(error, iCorbeilErrorDomain, iCorbeilMalformedContentsError,
                                     QStringLiteral("contents.xml does not hold a dictionary."));
    QVariantMap manifest = root->toMap();
    Problem problem;
    // The whole manifest is checked before anything of this object changes, so a failure leaves
    // _info and _objects as they were.
    if (!checkFields(manifest, manifestFields, QString(), problem))
        return platform::Error::fail(error, iCorbeilErrorDomain, problem.code,
                                     QStringLiteral("contents.xml: %1.").arg(problem.text));

    ImageList objects;
    // No type tests are needed here: after the check, the objects value is a list of dictionaries,
    // or it is missing and gives no entries.
    for (const QVariant& entry : manifest.value(VQObjects).toList())
        objects.append(std::make_shared<iCorbeilImage>(entry.toMap()));
    // The info is filled from the checked manifest, with numeric texts already turned into
    // numbers.
    _info->takeValuesFromDictionary(manifest);
    _objects = objects;
    return true;
}

bool iCorbeilFile::readFromURL(const QUrl& url, platform::Error* error)
{
    const kitfile::KitPackage package(platform::pathOfFileUrl(url));
    const QString packageName = QFileInfo(package.path()).fileName();
    // Logs a warning, then rewraps any problem under the kit's quoted name, keeping its domain and
    // code.
    const auto fail = [&](const platform::Error& problem) {
        qWarning().noquote()
            << QStringLiteral("Unable to read contents.xml from %1").arg(packageName);
        return platform::Error::fail(error, problem.domain, problem.code,
                                     QStringLiteral("The kit %1 cannot be read: %2")
                                         .arg(quoted(packageName), problem.description));
    };

    // The manifest is found by exact or letter-case-insensitive name, and only when it lies inside
    // the package.
    const QString contentsPath = package.existingFile(QString(), QStringLiteral("contents.xml"));
    if (contentsPath.isEmpty())
        return fail({iCorbeilErrorDomain, iCorbeilUnreadableContentsError,
                     QStringLiteral("it has no readable contents.xml.")});
    QString reason;
    // Read through readOutsideFile with the KitContents bound; on failure, reason becomes the
    // error's description.
    const std::optional<QByteArray> contents =
        platform::readOutsideFile(contentsPath, platform::FileBound::KitContents, &reason);
    if (!contents)
        return fail({iCorbeilErrorDomain, iCorbeilUnreadableContentsError, reason});
    platform::Error problem;
    if (!readContents(*contents, &problem))
        return fail(problem);

    // Pictures are read only after the manifest succeeded, and none of them can fail the read: the
    // function returns true whatever they load. A thumbnail missing or lying outside the package
    // is passed on as an empty path.
    for (const auto& object : _objects) {
        object->setThumbnail(loadThumbnailAtPath(
            package.existingFile(QStringLiteral("Thumbnails"), object->thumbnailFilename())));
        // The detailed thumbnail is looked up only when the graphic names one.
        if (!object->detailThumbnailFilename().isNull())
            object->setDetailThumbnail(loadThumbnailAtPath(package.existingFile(
                QStringLiteral("Thumbnails_Detailed"), object->detailThumbnailFilename())));
    }
    // A PNG preview is preferred, and the JPEG is tried only when no PNG is found.
    QString preview = package.existingFile(QString(), QStringLiteral("Kit_Preview.png"));
    if (preview.isEmpty())
        preview = package.existingFile(QString(), QStringLiteral("Kit_Preview.jpg"));
    if (!preview.isEmpty())
        _info->setPreview(loadImageAtPath(preview));
    const QString designer = package.existingFile(QString(), QStringLiteral("Artist.jpg"));
    if (!designer.isEmpty())
        _info->setDesigner(loadImageAtPath(designer));
    return true;
}
