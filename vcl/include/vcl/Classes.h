#pragma once
// Object model of the platform layer: every component has an owner that
// destroys it, and events are plain callables bound by the owning form.
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& Value) { FName = Value; }

protected:
  void DestroyComponents();

private:
  TComponent* FOwner;
  std::string FName;
  std::vector<TComponent*> FComponents;
};
