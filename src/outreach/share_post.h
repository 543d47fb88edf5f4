// The share request: opens the social network's feed dialog with the app's post when it is made.
#pragma once

#include <string_view>

#include "shell/controller.h"

namespace corelyn {

enum class share_variant { level, record };

// What the trace and destroy_all call each variant.
constexpr std::string_view name_of(share_variant v) { return v == share_variant::level ? "level" : "record"; }

// Does all its work on creation, then stays, inert, until the screen that made it destroys it.
class share_post final : public controller {
public:
    explicit share_post(share_variant v) : controller(kind::share_post), variant_(v) {}

    std::string_view variant() const override { return name_of(variant_); }
    void on_create(shell& s) override;

private:
    share_variant variant_;
};

}  // namespace corelyn
