// File dialogs, the find dialog and message boxes on Qt. Without a real screen (the offscreen and
// minimal platforms) nothing is shown: dialogs answer as cancelled and messages go to stderr.
#include "platform/CommonDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "platform/Charset.h"
#include "platform/GraphicsQt.h"
#include "platform/WidgetsQt.h"

namespace {
bool CanShowDialogs() {
  EnsureWidgetApplication();
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QWidget* WindowOf(TWinControl* owner) {
  QWidget* w = owner ? owner->NativeWidget() : nullptr;
  return w ? w->window() : nullptr;
}

// "Desc|*.a;*.b|Desc2|*.c" as Qt's "Desc (*.a *.b);;Desc2 (*.c)". Qt reads the patterns from the
// parentheses that end a filter, so a description that ends with its own needs no second copy.
QString QtFilter(const std::string& filter) {
  QStringList parts = AnsiToQString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    const QString description = parts[i].trimmed();
    if (description.endsWith("(" + parts[i + 1] + ")") || description.endsWith("(" + patterns + ")"))
      out << description;
    else
      out << parts[i] + " (" + patterns + ")";
  }
  return out.join(";;");
}

bool RunFileDialog(TOpenDialog& d, TWinControl* owner, bool save) {
  if (!CanShowDialogs()) return false;
  QFileDialog dialog(WindowOf(owner), AnsiToQString(d.Title), AnsiToQString(d.InitialDir), QtFilter(d.Filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Whether an existing file may be replaced is asked by the caller, which knows what it writes.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!d.FileName.empty()) dialog.selectFile(QString::fromUtf8(BytesToUtf8(d.FileName, ANSI_CHARSET).c_str()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  d.FileName = QStringToAnsi(dialog.selectedFiles().first());
  return true;
}
}  // namespace

std::string FileDialogFilter(const std::string& filter) { return QtFilter(filter).toStdString(); }

bool TOpenDialog::Execute(TWinControl* owner) { return RunFileDialog(*this, owner, false); }
bool TSaveDialog::Execute(TWinControl* owner) { return RunFileDialog(*this, owner, true); }

struct TFindDialog::Impl {
  QPointer<QDialog> Dialog;  // made on first use, freed with the find dialog or its window
  QLineEdit* Text = nullptr;
  QCheckBox* MatchCase = nullptr;
};

TFindDialog::TFindDialog() : FImpl(std::make_unique<Impl>()) {}
TFindDialog::~TFindDialog() { delete FImpl->Dialog.data(); }

void TFindDialog::Execute(TWinControl* owner) {
  if (!CanShowDialogs()) return;
  if (!FImpl->Dialog) {
    auto* dialog = new QDialog(WindowOf(owner));
    dialog->setWindowTitle("Find");
    auto* layout = new QVBoxLayout(dialog);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Fi&nd what:");
    row->addWidget(label);
    FImpl->Text = new QLineEdit;
    label->setBuddy(FImpl->Text);  // the label's access key moves to the text box, and shows no "&"
    row->addWidget(FImpl->Text);
    auto* next = new QPushButton("&Find Next");
    next->setDefault(true);
    row->addWidget(next);
    layout->addLayout(row);
    auto* row2 = new QHBoxLayout;
    FImpl->MatchCase = new QCheckBox("Match &case");
    row2->addWidget(FImpl->MatchCase);
    row2->addStretch();
    auto* cancel = new QPushButton("Cancel");
    row2->addWidget(cancel);
    layout->addLayout(row2);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::hide);
    QObject::connect(next, &QPushButton::clicked, dialog, [this] {
      FindText = QStringToAnsi(FImpl->Text->text());
      Options = (Options & ~frMatchCase) | (FImpl->MatchCase->isChecked() ? frMatchCase : 0);
      try {
        if (OnFind) OnFind(this);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "vandrel: %s\n", e.what());
      }
    });
    FImpl->Dialog = dialog;
  }
  FImpl->Text->setText(AnsiToQString(FindText));
  FImpl->MatchCase->setChecked((Options & frMatchCase) != 0);
  FImpl->Dialog->show();
  FImpl->Dialog->raise();
  FImpl->Dialog->activateWindow();
}

void ShowMessage(const std::string& message) {
  if (!CanShowDialogs()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return;
  }
  QMessageBox::information(nullptr, QGuiApplication::applicationDisplayName(), AnsiToQString(message));
}

bool AskYesNo(const std::string& message) {
  if (!CanShowDialogs()) return false;
  return QMessageBox::question(nullptr, QGuiApplication::applicationDisplayName(), AnsiToQString(message),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
