#pragma once

// A print server of the test's own: the system's cupsd started on a configuration, a socket,
// a spool, logs and state in a temporary folder, so it disturbs no other print server on the
// machine and no other test running beside it. Its queues take the driver (PPD) they are
// given, and their device is a backend of the folder's own that writes each job, as the
// filters made it for the queue's paper, as a PDF file into the output folder, the way a PDF
// printer does. The client library (Qt's print support, the lp tools) is pointed at it while
// the server lives.
//
// It runs as root (CI) or as any other user: as root cupsd runs filters as an unprivileged
// user, but a backend only its owner may run is run as root, so the backend can write into
// the test's private folder in both cases.

#include "SmallDisk.h"
#include "WaitFor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <memory>
#include <optional>

class PrintServer
{
public:
    PrintServer() = default;
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    ~PrintServer()
    {
        if (_daemon) {
            // (A stopped server takes its end only once it runs again.)
            resume();
            _daemon->terminate();
            if (!_daemon->waitForFinished(generousDeadlineMs))
                _daemon->kill();
            _daemon->waitForFinished(generousDeadlineMs);
        }
        if (_spoolMounted)
            run(QStringLiteral("umount"), {spoolFolder()});
        if (_pointedAt) {
            if (_previousServer)
                qputenv("CUPS_SERVER", *_previousServer);
            else
                qunsetenv("CUPS_SERVER");
            forgetClientServer();
        }
    }

    // Before start(): the spool folder, where the server keeps the jobs it takes, becomes a
    // file system of its own of that many kilobytes, so a job larger than that finds it
    // full. False, with the reason, where no file system can be mounted (only root may).
    bool limitSpool(int kilobytes, QString* whyNot)
    {
        if (::geteuid() != 0) {
            *whyNot = QStringLiteral("only root can mount a small spool folder");
            return false;
        }
        QDir(_folder.path()).mkpath(QStringLiteral("spool"));
        if (std::optional<QString> error =
                run(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"),
                     spoolFolder()})) {
            *whyNot = *error;
            return false;
        }
        _spoolMounted = true;
        return true;
    }

    // After limitSpool() and once the queues are in place (a queue's driver goes through the
    // spool folder too): the spool folder is filled up, so the next job's document finds no
    // room. False when it cannot be.
    bool fillSpool() const
    {
        return _spoolMounted && SmallDisk::fillFileSystemLeaving(spoolFolder(), 0);
    }

    // Starts the server; false, with the reason, when it cannot start here (no cupsd, or
    // one that does not come up).
    bool start(QString* whyNot)
    {
        const QString cupsd = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        const QString systemBin = QStringLiteral("/usr/lib/cups");
        if (cupsd.isEmpty() || !QFileInfo::exists(systemBin + QStringLiteral("/filter"))) {
            *whyNot = QStringLiteral("cupsd and its filters are not installed "
                                     "(scripts/install-deps installs them)");
            return false;
        }
        if (!_folder.isValid()) {
            *whyNot = QStringLiteral("no temporary folder: ") + _folder.errorString();
            return false;
        }
        const QDir root(_folder.path());
        for (const char* sub : {"spool/tmp", "cache", "state", "log", "bin/backend", "out"})
            root.mkpath(QLatin1String(sub));
        // The system's filters and helpers, beside a backend of our own.
        for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
            QFile::link(systemBin + u'/' + QLatin1String(sub),
                        root.filePath(QStringLiteral("bin/") + QLatin1String(sub)));
        const QString backend = root.filePath(QStringLiteral("bin/backend/testpdf"));
        if (!writeFile(backend, backendScript())
            || !QFile::setPermissions(backend,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            *whyNot = QStringLiteral("the backend could not be written");
            return false;
        }
        _socket = root.filePath(QStringLiteral("cups.sock"));
        const QString path = root.path();
        writeFile(root.filePath(QStringLiteral("cupsd.conf")),
                  QStringLiteral("Listen %1\nBrowsing Off\nWebInterface No\nLogLevel info\n"
                                 "DefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "    Allow all\n  </Limit>\n</Policy>\n")
                      .arg(_socket)
                      .toUtf8());
        writeFile(root.filePath(QStringLiteral("cups-files.conf")),
                  QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\n"
                                 "TempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                                 "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                 "PageLog %1/log/page_log\n")
                      .arg(path)
                      .toUtf8());

        _daemon = std::make_unique<QProcess>();
        _daemon->setProcessChannelMode(QProcess::MergedChannels);
        // The server ends with the test program, however that ends.
        _daemon->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        _daemon->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                               root.filePath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                               root.filePath(QStringLiteral("cups-files.conf"))});
        if (!_daemon->waitForStarted(generousDeadlineMs)) {
            *whyNot = QStringLiteral("cupsd did not start: ") + _daemon->errorString();
            return false;
        }
        const bool listening = waitFor(
            [&] { return QFileInfo::exists(_socket) || _daemon->state() == QProcess::NotRunning; });
        if (!listening || _daemon->state() == QProcess::NotRunning) {
            *whyNot = QStringLiteral("cupsd did not come up: ")
                      + QString::fromLocal8Bit(_daemon->readAll()) + errorLog();
            return false;
        }
        pointClientAtServer();
        return true;
    }

    // A queue of that name with the driver, the server's default; the error when lpadmin
    // refuses it.
    std::optional<QString> addQueue(const QString& name, const QString& ppd)
    {
        const QString device =
            QStringLiteral("testpdf:") + QDir(_folder.path()).filePath(QStringLiteral("out"));
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                          device, QStringLiteral("-P"), ppd},
              QStringList{QStringLiteral("-d"), name}}) {
            if (std::optional<QString> error = run(QStringLiteral("lpadmin"), arguments))
                return error;
        }
        return std::nullopt;
    }

    // Runs a tool against this server (lpadmin, cupsreject, cupsdisable, lpstat...); the
    // error when it fails, else nullopt with what it wrote in *output.
    std::optional<QString> command(const QString& tool, const QStringList& arguments,
                                   QString* output = nullptr) const
    {
        return run(tool, arguments, output);
    }

    // The server stopped as a debugger or an overloaded machine stops it (SIGSTOP): it
    // keeps its socket and its connections, takes new ones, and answers nothing; and
    // running again.
    void stop() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }
    // The server killed outright (SIGKILL), as a crash ends it: its socket file stays,
    // refusing every connection.
    void kill()
    {
        if (!_daemon)
            return;
        _daemon->kill();
        _daemon->waitForFinished(generousDeadlineMs);
    }

    // While printing is held, the queues' device takes each job and waits with it (the
    // job is being printed) until it is let go, as a slow printer does.
    void holdPrinting(bool hold) const
    {
        const QString gate = QDir(outputFolder()).filePath(QStringLiteral(".hold"));
        if (hold)
            writeFile(gate, QByteArray());
        else
            QFile::remove(gate);
    }
    // The jobs the device has begun to print, held or not (by job number).
    int jobsBegun() const
    {
        return QDir(outputFolder()).entryList({QStringLiteral("job-*.begun")}, QDir::Files).size();
    }

    // The folder a queue's device writes its jobs into ("testpdf:" and the folder): one
    // that does not exist makes the backend fail with the print system's error message.
    QString outputFolder() const { return QDir(_folder.path()).filePath(QStringLiteral("out")); }

    // The PDF files the queues wrote so far, oldest first (by job number).
    QStringList jobFiles() const
    {
        QDir out(QDir(_folder.path()).filePath(QStringLiteral("out")));
        QStringList files = out.entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
        std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
            return a.section(u'-', 1).section(u'.', 0, 0).toInt()
                   < b.section(u'-', 1).section(u'.', 0, 0).toInt();
        });
        for (QString& file : files)
            file = out.filePath(file);
        return files;
    }

    // What the server logged, for a test's failure message.
    QString errorLog() const
    {
        QFile log(QDir(_folder.path()).filePath(QStringLiteral("log/error_log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(4000))
                                             : QString();
    }

private:
    static bool writeFile(const QString& path, const QByteArray& contents)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }

    QString spoolFolder() const { return QDir(_folder.path()).filePath(QStringLiteral("spool")); }

    void signal(int number) const
    {
        if (_daemon && _daemon->state() == QProcess::Running)
            ::kill(pid_t(_daemon->processId()), number);
    }

    // A backend: without arguments it names itself; otherwise it marks the job begun, waits
    // while printing is held, and writes the job (a file or what the filters pass on its
    // input) as a PDF named after the job's number, complete before it takes its name. When
    // it cannot, it tells the print system why, as a printer's backend does, and fails. A
    // device folder named "needs-login" stands for a printer that asks for a name and
    // password (the print system holds the job for them). (The backend runs under sh, which
    // ends on a redirection that fails at a special built-in such as ":", with the status
    // that asks for a login: the begun mark is made by touch, which fails alone.)
    static QByteArray backendScript()
    {
        return R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct testpdf "Unknown" "Job as PDF"'; exit 0; fi
out="${DEVICE_URI#testpdf:}"
case "$out" in */needs-login) exit 2;; esac
touch "$out/job-$1.begun" 2>/dev/null
while [ -e "$out/.hold" ]; do sleep 0.05; done
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$out/job-$1.part" "${6:--}" \
    || { echo "ERROR: The job cannot be written into $out" >&2; exit 1; }
mv "$out/job-$1.part" "$out/job-$1.pdf"
)";
    }

    // Runs one of the print system's tools against this server; its output when it fails
    // (what it wrote goes into *output when it succeeds).
    std::optional<QString> run(const QString& tool, const QStringList& arguments,
                               QString* output = nullptr) const
    {
        const QString program = QStandardPaths::findExecutable(
            tool,
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
        if (program.isEmpty())
            return tool + QStringLiteral(" is not installed");
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(generousDeadlineMs))
            return tool + QStringLiteral(" did not finish");
        const QString said = QString::fromLocal8Bit(process.readAll());
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return tool + QStringLiteral(": ") + said;
        if (output)
            *output = said;
        return std::nullopt;
    }

    // The client library reads CUPS_SERVER once per thread and keeps the answer: a thread
    // that asked the print system before (another test in this process) is made to read
    // it again.
    static void forgetClientServer()
    {
        void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        using SetServer = void (*)(const char*);
        if (auto* setServer = reinterpret_cast<SetServer>(dlsym(library, "cupsSetServer")))
            setServer(nullptr);
        dlclose(library);
    }

    void pointClientAtServer()
    {
        if (qEnvironmentVariableIsSet("CUPS_SERVER"))
            _previousServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", _socket.toLocal8Bit());
        _pointedAt = true;
        forgetClientServer();
    }

    QTemporaryDir _folder{QDir::tempPath() + QStringLiteral("/vcups-XXXXXX")};
    std::unique_ptr<QProcess> _daemon;
    QString _socket;
    bool _pointedAt = false;
    bool _spoolMounted = false;
    std::optional<QByteArray> _previousServer;
};

// In a test's body: a print server of the test's own named `server`, started, or the test
// skipped with the reason none could start here.
#define START_PRINT_SERVER_OR_SKIP(server)                                                         \
    PrintServer server;                                                                            \
    if (QString whyNotStarted; !server.start(&whyNotStarted))                                      \
    GTEST_SKIP() << "no print server of the test's own could start here: "                         \
                 << whyNotStarted.toStdString()
