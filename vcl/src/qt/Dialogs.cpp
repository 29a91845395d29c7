#include "vcl/Dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "Seams.h"

void ShowMessage(const std::string& Text) {
  if (CurrentSeams().ShowMessage) {
    CurrentSeams().ShowMessage(Text);
    return;
  }
  QMessageBox Box(QMessageBox::NoIcon, QApplication::applicationName(), QString::fromStdString(Text), QMessageBox::Ok);
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}
