#pragma once
#include <memory>
#include <string>

namespace ZindoNameSpace {

// Device ids that only a phone has: the advertising id and ANDROID_ID. A phone build installs its own
// implementation; desktop answers with empty texts, which the records leave out.
class PhoneIds {
  public:
    virtual ~PhoneIds() = default;
    virtual std::string AdvertisingId() = 0;
    virtual std::string AndroidId() = 0;

    static PhoneIds& Current();
    static void Install(std::shared_ptr<PhoneIds> ids);  // null restores the desktop answer
};

class DesktopPhoneIds : public PhoneIds {
  public:
    std::string AdvertisingId() override { return ""; }
    std::string AndroidId() override { return ""; }
};

}  // namespace ZindoNameSpace
