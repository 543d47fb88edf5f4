// Builds the six fields of the feed post in their order and hands them to the feed dialog.
#include "outreach/share_post.h"

#include <string>

#include "core/number_text.h"
#include "core/platform.h"
#include "shell/links.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace corelyn {
namespace {

std::string message(share_variant v, globals const& g)
{
    std::string const totals = "I have done a total of " + whole_text(g.total) + " sit ups in " +
                               whole_text(day_number(g.daysfollowed)) + " training days.";
    if (v == share_variant::level) {
        return "I have finished level " + whole_text(g.level) + ". " + totals;
    }
    return totals;
}

}  // namespace

void share_post::on_create(shell& s)
{
    social_network& social = s.device().social();
    social.init();
    post_map const post{
        {"message", message(variant_, s.g())},
        {"picture", std::string(share_picture)},
        {"link", std::string(share_link)},
        {"name", "Corelyn Dud Azevazo"},
        {"caption", std::string(share_caption)},
        {"description", "Spend Only Corelyn On Dud Azevazo and Get INSTANT Result!"},
    };
    // No answer is collected; the map goes when this handler ends.
    social.dialog("feed", post);
}

}  // namespace corelyn
