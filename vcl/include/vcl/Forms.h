#pragma once
#include <string>

#include "vcl/Controls.h"

class TForm : public TWinControl {
public:
  explicit TForm(TComponent* AOwner);

  std::string Caption() const;
  void SetCaption(const std::string& Value);
  int ClientWidth() const;
  int ClientHeight() const;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  void Show();
  void ChildBoundsChanged() override;

  TNotifyEvent OnCreate;

  // Clicks the enabled cancel button, as the Esc key does.
  void CancelPressed();

private:
  friend class TApplication;
  void DoCreate();
  void ApplyTabOrder();

  bool FAutoSize = false;
};

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  template <class TFormClass>
  void CreateForm(TFormClass*& Reference) {
    Reference = new TFormClass(this);
    FormCreated(Reference);
  }
  void Run();
  // Asks the application to end; the running handler goes on, and the
  // program ends once control is back in the event loop.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  TForm* MainForm() const { return FMainForm; }

private:
  void FormCreated(TForm* Form);
  void Finalize();

  TForm* FMainForm = nullptr;
  bool FTerminated = false;
};

extern TApplication& Application;
