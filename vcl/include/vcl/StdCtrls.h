#pragma once
#include <string>

#include "vcl/Controls.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TControl {
public:
  explicit TLabel(TComponent* AOwner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);

protected:
  void FontChanged() override { FitToText(); }
  void ColorChanged() override;

private:
  void ApplyTextPosition();
  void FitToText();

  std::string FCaption;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FAutoSize = true;
};

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);

  std::string Caption() const;
  void SetCaption(const std::string& Value);
  // Esc in the window clicks a cancel button while it is enabled.
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  void Click() { TControl::Click(); }

private:
  bool FCancel = false;
};

class TEdit : public TWinControl {
public:
  explicit TEdit(TComponent* AOwner);

  std::string Text() const;
  void SetText(const std::string& Value);
};
