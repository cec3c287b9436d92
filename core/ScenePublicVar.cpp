/*
 * Holds the program's global state as plain statics with no lock, along with the table of voice
 * names and helpers that strip or test marks in strings. The three folder paths stay empty until
 * Reset() runs, as their definitions do not read the data folder. The other starting values are
 * written twice, in the definitions and in Reset(), and a change to one must be made in the other.
 */
#include "core/ScenePublicVar.h"

#include "engine/Application.h"

namespace {

// The number in a name is its index plus one: index 0 is "1.", index 127 is "128.". Code that
// picks a voice by index relies on this order. The "|1" ending is data read by PlayedWithPedal,
// not part of the shown name.
const std::array<std::string, 128> kInstruments = {
    "1.原声钢琴|1", "2.明亮钢琴|1", "3.电钢琴|1", "4.酒吧钢琴|1", "5.电钢琴1|1", "6.电钢琴2|1", "7.羽管键琴|1",
    "8.科拉维科特琴|1", "9.钢片琴|1", "10.钟琴|1", "11.八音盒|1", "12.颤音琴|1", "13.马林巴|1", "14.木琴|1",
    "15.管钟|1", "16.大扬琴|1", "17.击杆风琴", "18.打击式风琴", "19.摇滚风琴", "20.教堂风琴", "21.簧管风琴",
    "22.手风琴", "23.口琴", "24.探戈手风琴", "25.尼龙弦吉他|1", "26.钢弦吉他|1", "27.爵士电吉他|1",
    "28.清音电吉他|1", "29.闷音电吉他|1", "30.电吉他1", "31.电吉他2", "32.吉他和音", "33.大贝司1", "34.电贝司",
    "35.合唱吉他", "36.无品贝司", "37.掌击Bass1", "38.掌击Bass2", "39.电子合成Bass1", "40.电子合成Bass2",
    "41.小提琴", "42.中提琴", "43.大提琴", "44.低音大提琴", "45.弦乐群颤音音色", "46.弦乐群拨弦音色", "47.竖琴",
    "48.定音鼓", "49.弦乐合奏音色1", "50.弦乐合奏音色2", "51.合成弦乐合奏音色1", "52.合成弦乐合奏音色2",
    "53.人声合唱“啊”", "54.人声“嘟”", "55.合成人声", "56.管弦乐敲击齐奏", "57.小号", "58.长号", "59.大号",
    "60.加弱音器小号", "61.圆号", "62.铜管组", "63.合成铜管音色1", "64.合成铜管音色2", "65.高音萨克斯风",
    "66.次中音萨克斯风", "67.中音萨克斯风", "68.低音萨克斯风", "69.双簧管", "70.英国管", "71.巴松", "72.单簧管",
    "73.短笛", "74.长笛", "75.竖笛", "76.排箫", "77.BottleBlow", "78.日本尺八", "79.口哨声", "80.箫",
    "81.合成主音1", "82.合成主音2", "83.合成主音3", "84.合成主音4", "85.合成主音5", "86.合成主音6",
    "87.合成主音7", "88.合成主音8", "89.合成音色1", "90.合成音色2", "91.合成音色3", "92.合成音色4",
    "93.合成音色5", "94.合成音色6", "95.合成音色7", "96.合成音色8", "97.合成效果1雨声", "98.合成效果2音轨",
    "99.合成效果3水晶", "100.合成效果4大气", "101.合成效果5明亮", "102.合成效果6鬼怪", "103.合成效果7",
    "104.合成效果8科幻", "105.西塔尔（印度）", "106.班卓琴（美洲）", "107.三昧线（日本）", "108.十三弦筝（日本）",
    "109.卡林巴|1", "110.风笛", "111.民族提琴", "112.山奈", "113.叮当铃", "114.Agogo", "115.钢鼓",
    "116.重低音鼓|1", "117.电子鼓|1", "118.通通鼓|1", "119.合成鼓", "120.铜钹", "121.吉他换把杂音", "122.呼吸声",
    "123.古筝|1", "124.反馈音吉他", "125.班笛", "126.琵琶|1", "127.失谐波", "128.爵士鼓|1",
};

// Adds a slash only where the base lacks one: "/data" and "/data/" both give "/data/style".
std::string JoinFolder(const std::string& base, const char* leaf) {
    if (!base.empty() && base.back() == '/') return base + leaf;
    return base + "/" + leaf;
}

}  // namespace

engine::GameObject* ScenePublicVar::waterfall = nullptr;
engine::GameObject* ScenePublicVar::NoteData = nullptr;
engine::GameObject* ScenePublicVar::Finger = nullptr;
std::map<std::string, engine::Vec2> ScenePublicVar::positionVector;
std::string ScenePublicVar::jp;
std::vector<std::string> ScenePublicVar::style;
std::string ScenePublicVar::stylePath;
std::string ScenePublicVar::drumPath;
std::string ScenePublicVar::myMusicPath;
std::string ScenePublicVar::usr;
int ScenePublicVar::qupuleixing = 0;
std::vector<std::uint8_t> ScenePublicVar::evo;
std::string ScenePublicVar::banben = "版本：5.3";
std::string ScenePublicVar::iosAndroid = "&checkandroid=53";
// banben, iosAndroid and banbenhao each spell out the version on their own; nothing here derives
// one from another, so they have to be changed together.
int ScenePublicVar::banbenhao = 53;
bool ScenePublicVar::updata = false;
bool ScenePublicVar::isLogo = false;
std::string ScenePublicVar::updataurl;
std::string ScenePublicVar::bleAdress;
std::vector<std::uint8_t> ScenePublicVar::oveData;
int ScenePublicVar::midiCountR = 0;
int ScenePublicVar::midiCountL = 0;
int ScenePublicVar::oneScreenPage = 1;
float ScenePublicVar::hw = 2.0f;
int ScenePublicVar::widthByMe = 1000;
bool ScenePublicVar::allstaff = false;
// A changeable copy of the table. kInstruments is defined earlier in this same file, which
// guarantees that it is built before being copied here.
std::array<std::string, 128> ScenePublicVar::instruments = kInstruments;

std::string ScenePublicVar::IosAndroid() {
    // Works on a copy, so iosAndroid keeps its text: "&checkandroid=53" is returned as
    // "&android=53".
    std::string s = iosAndroid;
    for (auto pos = s.find("check"); pos != std::string::npos; pos = s.find("check", pos)) s.erase(pos, 5);
    return s;
}

std::string ScenePublicVar::ShownName(const std::string& name) {
    std::string s = name;
    // "1.原声钢琴|1" becomes "1.原声钢琴", while "17.击杆风琴" comes back unchanged. The mark is matched
    // anywhere in the name, not just at its end.
    for (auto pos = s.find("|1"); pos != std::string::npos; pos = s.find("|1", pos)) s.erase(pos, 2);
    return s;
}

// Needs the name as stored in instruments, since ShownName strips the mark that is tested here.
bool ScenePublicVar::PlayedWithPedal(const std::string& name) { return name.find("|1") != std::string::npos; }

void ScenePublicVar::Reset() {
    // Only forgets the pointers; the scene objects themselves are not destroyed.
    waterfall = NoteData = Finger = nullptr;
    positionVector.clear();
    jp.clear();
    style.clear();
    // The data folder has to be set before this point. A later change to it reaches the three
    // paths only at the next Reset().
    const std::string& base = engine::Application::persistentDataPath;
    stylePath = JoinFolder(base, "style");
    drumPath = JoinFolder(base, "drum");
    myMusicPath = JoinFolder(base, "mymusic");
    usr.clear();
    qupuleixing = 0;
    evo.clear();
    banben = "版本：5.3";
    iosAndroid = "&checkandroid=53";
    banbenhao = 53;
    updata = false;
    isLogo = false;
    updataurl.clear();
    bleAdress.clear();
    oveData.clear();
    midiCountR = midiCountL = 0;
    oneScreenPage = 1;
    hw = 2.0f;
    widthByMe = 1000;
    allstaff = false;
    // Brings back the built-in names, discarding any edits made to the copy.
    instruments = kInstruments;
}
