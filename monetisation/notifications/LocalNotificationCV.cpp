/*
 * Lists the two text ids under their field names for the asset's data, while scheduling and
 * cancelling have empty bodies.
 */
#include "monetisation/notifications/LocalNotificationCV.h"

namespace Monetisation {

void LocalNotificationCV::Describe(Platform::Fields<LocalNotificationCV>& f) {
  f("AlertTitleID", &LocalNotificationCV::AlertTitleID)("AlertDescriptionID", &LocalNotificationCV::AlertDescriptionID);
}

void LocalNotificationCV::ScheduleNotification(double) const {}
void LocalNotificationCV::CancelNotification() const {}

}  // namespace Monetisation
