#pragma once
#include <memory>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

class TWinControl;
class TWidgetHost;

// A visible control; its widget lives behind TWidgetHost so that no toolkit
// type shows through this header.
class TControl : public TComponent {
public:
  ~TControl() override;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int Value);
  void SetTop(int Value);
  void SetWidth(int Value);
  void SetHeight(int Value);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

  TWinControl* Parent() const { return FParent; }
  void SetParent(TWinControl* Value);

  bool Enabled() const;
  void SetEnabled(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& Value);
  void SetName(const std::string& Value) override;
  void Repaint();

  TNotifyEvent OnClick;

  TWidgetHost& Host() const { return *FHost; }

protected:
  TControl(TComponent* AOwner, std::unique_ptr<TWidgetHost> AHost);
  void Click();
  virtual void FontChanged() {}
  // Shows Color(); by default through the toolkit's palette.
  virtual void ColorChanged();

private:
  std::unique_ptr<TWidgetHost> FHost;
  TWinControl* FParent = nullptr;
  TColor FColor = clBtnFace;
  TFont FFont;
};

class TWinControl : public TControl {
public:
  ~TWinControl() override;

  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value);

  // Keeps the automatic size of a container in step with its children.
  virtual void ChildBoundsChanged() {}
  const std::vector<TControl*>& Controls() const { return FControls; }

protected:
  using TControl::TControl;

private:
  friend class TControl;
  int FTabOrder = -1;
  std::vector<TControl*> FControls;
};
