// Launching on QProcess: the program and its arguments are passed as a vector, never as a command
// line. A started process is watched until it ends so that an opener that fails is reported.
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/Charset.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

bool StartProgram(const std::string& program, const std::vector<std::string>& args, std::string& error,
                  TLaunchFailure onFailure) {
  EnsureGuiApplication();
  QStringList list;
  for (const std::string& a : args) list << QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(QString::fromUtf8(program.c_str()));
  process->setArguments(list);
  // The program's own output is not this program's: only its complaints reach standard error.
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->setStandardInputFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted(5000)) {
    error = "Can't start " + program + ": " + process->errorString().toStdString();
    delete process;
    return false;
  }
  QObject::connect(process, &QProcess::finished, process,
                   [process, program, onFailure](int code, QProcess::ExitStatus status) {
                     if (onFailure && (status != QProcess::NormalExit || code != 0)) {
                       std::string message = program + " failed";
                       if (status == QProcess::NormalExit) message += " (exit code " + std::to_string(code) + ")";
                       onFailure(message);
                     }
                     process->deleteLater();
                   });
  return true;
}

bool ShellExecute(const std::string& target, std::string& error, TLaunchFailure onFailure) {
  if (target.empty()) {
    error = "Nothing to open";
    return false;
  }
  for (unsigned char c : target)
    if (c < 32 || c == 127) {
      error = "Can't open a name with control characters";
      return false;
    }
  if (target[0] == '-') {
    error = "Can't open: " + target;
    return false;
  }
  // A file name goes through the file-system boundary; an address is only re-encoded.
  std::string argument = target[0] == '/' ? ResolveFileName(target) : BytesToUtf8(target, ANSI_CHARSET);
  std::string what = target;
  TLaunchFailure report;
  if (onFailure) report = [onFailure, what](const std::string& reason) { onFailure("Can't open " + what + ": " + reason); };
  if (!StartProgram("xdg-open", {argument}, error, report)) return false;
  return true;
}
