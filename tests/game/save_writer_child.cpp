// Writes save files of growing boards to argv[1] as fast as it can until it is killed.
#include <string>

#include "game/flow/save_file.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    fog::SaveFile save;
    save.day_num = 3;
    for (int round = 0;; ++round) {
        fog::SavedCard c;
        c.position = {static_cast<float>(round % 7), -1.5f, 0};
        c.id_list = {"10050111505102,999,5,1", "51010100000002,1,0,1"};
        c.health = 5;
        c.trans_count = 999;
        save.cards.push_back(c);
        if (save.cards.size() > 300) save.cards.erase(save.cards.begin());
        save.current_time = static_cast<float>(round) * 0.5f;
        std::string why;
        fog::replace_file_durably(argv[1], fog::write_save_text(save), &why);
    }
}
