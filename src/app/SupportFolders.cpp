/*
 * Builds the program's folder paths from the roots in Locations and makes the folders it needs.
 * setUp first runs migrateEarlierInstallations, so folders and settings kept under an earlier name
 * are in place before the current name's paths are built and made. Both share the UserDefaults:
 * migration reads and clears its round keys and reloads the defaults after moving the settings
 * file. setUp turns "Check For Version 1 Files" off only when it falls back to the program's own
 * designs.
 */
#include "app/SupportFolders.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Bundle.h"

#include <QFileInfo>

namespace {

const QString organization = QStringLiteral("Orvane");
// The program's names before the current one, oldest first.
const QString oldestName = QStringLiteral("Quarn Labels & Envelopes");
const QString middleName = QStringLiteral("Quarn Labels");

QString withSeparator(const QString& path)
{
    // Adds a trailing slash only when one is missing, so "/a/b" becomes "/a/b/" and "/a/b/" stays
    // as it is.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// <root>/Orvane/<name>
QString folder(const QString& root, const QString& name)
{
    // For root "/r" and name "N" this gives "/r/Orvane/N", with no trailing separator; callers add
    // it or append ".ini".
    return root + QLatin1Char('/') + organization + QLatin1Char('/') + name;
}

// Moves the item when it exists and nothing is at the target.
void moveIfFree(const QString& from, const QString& to)
{
    // An existing target always wins and the source stays where it is, so a move never replaces
    // the current name's files. The target's parent folder is made first because it may not exist
    // yet.
    if (!platform::itemExists(from) || platform::itemExists(to))
        return;
    platform::makeFolders(QFileInfo(to).absolutePath());
    platform::moveItemToFreePath(from, to);
}

} // namespace

SupportFolders::Locations SupportFolders::Locations::standard()
{
    // As the environment names them, their bytes kept (FileNames.h).
    Locations locations;
    locations.dataHome = platform::userFolder(platform::UserFolder::Data);
    locations.cacheHome = platform::userFolder(platform::UserFolder::Cache);
    locations.configHome = platform::userFolder(platform::UserFolder::Config);
    locations.documents = platform::userFolder(platform::UserFolder::Documents);
    locations.systemDataFolders = platform::systemDataFolders();
    // The user's data folder is removed from the system list so that setUp's search for ready-made
    // designs only finds folders shared by all users.
    locations.systemDataFolders.removeAll(locations.dataHome);
    // The program's own designs; where the installation keeps them when it has none.
    const platform::Bundle bundle;
    locations.resourceDesigns = bundle.pathForFileResource(QStringLiteral("Designs"));
    // When the bundle has no "Designs" resource, the path is the first resource folder plus
    // "Designs"; with no resource folder at all, value(0) is empty and the path is just "Designs".
    if (locations.resourceDesigns.isEmpty())
        locations.resourceDesigns =
            bundle.fileResourceFolders().value(0) + QStringLiteral("Designs");
    return locations;
}

QString SupportFolders::applicationName()
{
    return platform::Bundle().localizedString(QStringLiteral("Veltrin"),
                                              QStringLiteral("Application Names"));
}

void SupportFolders::migrateEarlierInstallations(const Locations& locations,
                                                 platform::UserDefaults& defaults)
{
    const QString current = applicationName();
    // Caches go to `cachesTo` while data, settings and documents go to `to`. hadSettings is read
    // before the move, so the defaults are reloaded only when this move is what put the settings
    // file there.
    const auto moveAll = [&](const QString& from, const QString& to, const QString& cachesTo) {
        moveIfFree(folder(locations.cacheHome, from), folder(locations.cacheHome, cachesTo));
        moveIfFree(folder(locations.dataHome, from), folder(locations.dataHome, to));
        const QString settingsTo = folder(locations.configHome, to) + QStringLiteral(".ini");
        const bool hadSettings = platform::itemExists(settingsTo);
        moveIfFree(folder(locations.configHome, from) + QStringLiteral(".ini"), settingsTo);
        if (!hadSettings && platform::itemExists(settingsTo))
            defaults.reload();
        moveIfFree(folder(locations.documents, from), folder(locations.documents, to));
    };
    // The oldest name's caches go straight to the current name's; the rest go one name on.
    const QString firstRound = QStringLiteral("Update Application Name");
    // The first round runs before the second, so when both keys are set a single start moves the
    // oldest name to the middle name and then to the current one. Each key is set to false once
    // its round is done.
    if (defaults.boolForKey(firstRound)) {
        moveAll(oldestName, middleName, current);
        defaults.setBool(false, firstRound);
    }
    const QString secondRound = QStringLiteral("Update Application Name2");
    if (defaults.boolForKey(secondRound)) {
        moveAll(middleName, current, current);
        defaults.setBool(false, secondRound);
    }
}

SupportFolders SupportFolders::setUp(const Locations& locations, platform::UserDefaults& defaults)
{
    migrateEarlierInstallations(locations, defaults);

    const QString name = applicationName();
    SupportFolders folders;
    folders.cachesFolderPath = withSeparator(folder(locations.cacheHome, name));
    folders.temporaryFilesPath = folders.cachesFolderPath + QStringLiteral("Temporary Files/");
    platform::makeFolders(folders.temporaryFilesPath);
    folders.supportFolderPath = withSeparator(folder(locations.dataHome, name));
    platform::makeFolders(folders.supportFolderPath);

    const QString designs = QStringLiteral("Designs");
    // The first system folder, in search order, that has this name's "Designs" folder wins.
    for (const QString& system : locations.systemDataFolders) {
        const QString path = folder(system, name) + QLatin1Char('/') + designs;
        if (platform::isFolder(path)) {
            folders.designsFolderPath = withSeparator(path);
            return folders;
        }
    }
    if (platform::isFolder(folders.supportFolderPath + designs)) {
        folders.designsFolderPath = folders.supportFolderPath + designs + QLatin1Char('/');
        return folders;
    }
    folders.designsFolderPath = withSeparator(locations.resourceDesigns);
    defaults.setBool(false, QStringLiteral("Check For Version 1 Files"));
    return folders;
}
