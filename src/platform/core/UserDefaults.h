#pragma once

// The application's settings: registered defaults (kept in memory, never written) under
// the values the user set, which persist in an INI file in the user's config folder
// ("Orvane/Veltrin.ini"). Getters coerce like the stored-text readers (TextForms.h):
// an unregistered, unset key reads 0, NO or a null value.

#include "platform/core/VeltrinPlatformExport.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QObject;

namespace platform {

class VELTRIN_PLATFORM_EXPORT UserDefaults
{
public:
    // Settings kept in the INI file at `path`.
    explicit UserDefaults(const QString& path);
    // Writes what is left to write, as synchronizeBeforeExit() does. (The standard settings
    // are never destroyed.)
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The application's settings, in the config folder of the organisation and
    // application names set on QCoreApplication. Their last write is made as the
    // application (QCoreApplication) ends, and nothing after: they are never destroyed, so
    // that no write runs among the destructors of the process's other statics. A process
    // with no application writes them by synchronize().
    static UserDefaults& standardUserDefaults();

    void registerDefaults(const QVariantMap& defaults);

    // The user's value, else the registered default, else a null QVariant.
    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const; // texts and numbers as text
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;

    // Stores a user value (types survive a restart); a null QVariant removes it.
    void setObject(const QVariant& value, const QString& forKey);
    void setInteger(qint64 value, const QString& forKey);
    void setFloat(double value, const QString& forKey);
    void setDouble(double value, const QString& forKey);
    void setBool(bool value, const QString& forKey);
    void removeObjectForKey(const QString& key);

    // Writes pending changes to the file now, and waits for the write. Otherwise they are
    // written a second after the first of them (once the event loop runs), on a worker
    // thread the window does not wait for (an unseen operation of the document controller),
    // and at the end (below). Each write holds the settings' lock between programs (the one
    // Qt's settings hold) from reading the file to replacing it, so that every program's
    // changes stay; a lock whose program is gone is not waited for. false when the changes
    // could not be written (kept for the next write, which writes every change made until
    // then): another program held the lock longer than lockWaitLimitMs() (the write a
    // moment after a change waits only briefly, and tries again a moment later), or the
    // file could not be read or written; lastFailure() says why. For tools, tests and the
    // start: the program's windows never wait for the settings.
    bool synchronize();
    // Reads the file again (it was replaced), keeping the registered defaults.
    void reload();
    // Why the last write failed, a sentence for the user; empty when it succeeded or none
    // was made.
    QString lastFailure() const;

    // The quit's write: every change made until now written on a worker thread (an
    // operation of the document controller), the window going on. It waits for another
    // program holding the settings' lock at most lockWaitLimitMs() in all (a write a moment
    // after a change still under way included, which it follows), and for a disk that does
    // not answer as long again as a stop waits for a worker; should it take more than a
    // moment, its progress shows in a window of its own, with Cancel. `ended` learns on the
    // window's thread, once (unless `receiver` went first), an empty text when every change
    // is in the file, else why not: what was not written is lost with the program. The
    // write of the process's end that follows (the application's end for the standard
    // settings, the instance's destructor for others) only tries, and never waits.
    void synchronizeBeforeQuitting(QObject* receiver,
                                   std::function<void(const QString& failure)> ended);
    // The same waited for, where the event loops end at once (the system stops the program):
    // at most lockWaitLimitMs(), the one wait of the process's end. false when changes could
    // not be written; lastFailure() says why.
    bool synchronizeBeforeExit();

    // How long a write waits for another program holding the settings' lock: 10 seconds
    // (one that holds it longer has hung). Tests shorten it; any thread.
    static int lockWaitLimitMs();
    static void setLockWaitLimitMs(int milliseconds);

private:
    struct State;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
