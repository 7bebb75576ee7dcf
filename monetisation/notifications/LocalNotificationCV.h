#pragma once
// Settings of local reminder notifications: the text ids of a reminder's title and body
// (data asset "LocalNotificationCV"). Scheduling is not offered on this platform: both
// operations do nothing, and nothing in the game calls them.
#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/Resources.h"

namespace Monetisation {

class LocalNotificationCV : public Platform::DataAsset {
 public:
  std::string AlertTitleID;
  std::string AlertDescriptionID;
  static void Describe(Platform::Fields<LocalNotificationCV>& f);
  // Would schedule a reminder this many seconds from now.
  void ScheduleNotification(double seconds) const;
  void CancelNotification() const;
};

}  // namespace Monetisation
