// What the thumbnails command asks of a strip of page thumbnails (the companions' page scroll):
// the page-layout editor it shows, and showing another or none.
#pragma once

class TSViroZereEdit;

class ISRVThumbnailStrip {
 public:
  virtual TSViroZereEdit* GetSViroZereEdit() const = 0;
  virtual void SetSViroZereEdit(TSViroZereEdit* Value) = 0;

 protected:
  ~ISRVThumbnailStrip() = default;
};
