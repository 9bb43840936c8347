/*
 * Fetches the list of promoted games, caches their media and shows a random usable game, or the
 * publisher's account, in the home and loading areas. Start links the areas and reads the
 * account's settings, then LoadDescriptor loads the cached list and starts the download, and
 * ProcessDescriptor decides whether cached media may stay. Choices are written to the `home` and
 * `loading` views first and copied to the widgets by PushHome and PushLoading, so widgets linked
 * later receive the same content. Cache files are named by item index, so replacing the list means
 * deleting the old media first.
 */
#include "promo/cross_promotion.h"

#include <chrono>
#include <future>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/net/storage.h"
#include "platform/ui/notice.h"
#include "promo/cross_promo_area.h"

namespace k9 {
namespace {
// A promoted game's page; when no browser starts, the player is told (the notice shows the address).
// The launcher may also find out only later, after OpenURL has returned; the notice then comes at that frame.
void TellNoBrowser(const std::string& url) { Notice::Show("No web browser could be opened for " + url); }
void OpenPromoted(const std::string& url) {
  if (!Device::OpenURL(url, TellNoBrowser)) TellNoBrowser(url);
}
}  // namespace

namespace {

constexpr const char* kNoMedia = "-";
constexpr const char* kDefaultStoreAddress = "https://play.google.com/store/apps/details?id=";
constexpr const char* kDefaultApplicationId = "com.airportk9.sniffer";

// Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
// test. It is case-sensitive.
bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

std::string UrlEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The byte is taken as unsigned because a negative char would give a negative index into kHex.
  // For example, byte 0xC3 gives 12 and 3, written as %C3, and a space becomes %20.
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string ApplicationId() { return Settings::Current().GetString("applicationId", kDefaultApplicationId); }

}  // namespace

std::string CrossPromotion::StoreAddressFor(const std::string& id) {
  // The id is encoded because it lands in the query part of the address, where an "&" inside it
  // would start another parameter.
  return Settings::Current().GetString("storeAppDetailsUrl", kDefaultStoreAddress) + UrlEncode(id);
}

// CrossPromoArea::Start reads this instance to link itself; until it is claimed, linking is left
// to the Start below.
void CrossPromotion::Awake() { instance.Claim(this, SingletonRule::KeepFirst); }

void CrossPromotion::AttachPlayer(Ref<VideoPlayer>& slot, VideoPlayer& player) {
  slot = &player;
  HookPlayer(player);
}

// May be called again for a player that is already hooked, as Start does for players attached
// while linking. Without the check its listeners would double, and each end of the video would
// stop and prepare it twice.
void CrossPromotion::HookPlayer(VideoPlayer& player) {
  // Players destroyed with their scene leave null Refs behind; they are dropped here so the list
  // does not grow from scene to scene.
  std::erase_if(hookedPlayers_, [](const Ref<VideoPlayer>& r) { return !r; });
  for (const Ref<VideoPlayer>& r : hookedPlayers_)
    if (r.get() == &player) return;
  hookedPlayers_.emplace_back(&player);
  // Looping is a cycle of two listeners: the end of the video stops and prepares it again, and the
  // completed preparation starts playback. The same second listener starts the first playback
  // after PrepareVideo.
  player.loopPointReached.emplace_back([](VideoPlayer& v) {
    v.Stop();
    v.Prepare();
  });
  player.prepareCompleted.emplace_back([](VideoPlayer& v) { v.Play(); });
}

void CrossPromotion::RefreshAreas() {
  PushHome();
  PushLoading();
}

void CrossPromotion::PushHome() {
  // A hidden area is switched off and its widgets keep their old content.
  if (home.hidden) {
    if (GameObject* a = HomeArea.get()) a->SetActive(false);
    return;
  }
  // The widgets are tested one by one because a Ref can be unset or its object gone. A null
  // picture, as with a video item but no player, makes the Image fall back to its sprite.
  if (Image* i = HomeImage.get()) i->texture = home.picture;
  if (Text* t = HomeGameNameText.get()) t->text = home.title;
}

void CrossPromotion::PushLoading() {
  if (loading.hidden) {
    if (GameObject* a = LoadingArea.get()) a->SetActive(false);
    return;
  }
  if (Image* i = LoadingImage.get()) i->texture = loading.picture;
  if (Image* i = LoadingScreenIcon.get()) i->texture = loading.icon;
  if (Text* t = LoadingGameNameText.get()) t->text = loading.title;
  if (Text* t = LoadingAccountText.get()) {
    t->text = loading.account;
    // The whole text object is switched, because the account view already shows the account's name
    // as its title.
    t->gameObject()->SetActive(loading.accountTextShown);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Scene start: video loops, the account table, then the cached and downloaded descriptor.

void CrossPromotion::Start() {
  // Areas placed by content link themselves here (unless the scene set the fields itself).
  for (CrossPromoArea* area : FindObjectsOfType<CrossPromoArea>(true)) LinkCrossPromoArea(*this, *area);
  // Players the scene linked directly did not pass through AttachPlayer, so they get their
  // listeners here; the others are recognised and skipped.
  for (Ref<VideoPlayer>* player : {&HomeVideoPlayer, &LoadingVideoPlayer, &FullscreenVideoPlayer})
    if (VideoPlayer* p = player->get()) HookPlayer(*p);
  int account = static_cast<int>(SelectGameStore);
  if (account >= 0 && account <= 9) {
    const auto& table = Settings::Current().GetJson("crossPromoAccounts");
    // A missing table, or one too short for this account, gives an empty object. With account 3
    // and a two-entry table all three fields below become empty, and LoadDescriptor then turns the
    // promotion off.
    nlohmann::json entry =
        table.is_array() && static_cast<size_t>(account) < table.size() ? table[account] : nlohmann::json::object();
    if (!table.is_null() && !table.is_array()) LogWarning("settings: \"crossPromoAccounts\" should be an array");
    // An absent field gives "" silently, while a field of another type gives "" with a warning.
    auto field = [&](const char* key) {
      auto it = entry.is_object() ? entry.find(key) : entry.end();
      if (entry.is_object() && it != entry.end() && it->is_string()) return it->get<std::string>();
      if (entry.is_object() && it != entry.end())
        LogWarning("settings: \"crossPromoAccounts\"[" + std::to_string(account) + "]." + key +
                   " should be a string; using \"\"");
      return std::string();
    };
    configFileUrl = field("descriptorUrl");
    AccountName = field("accountName");
    PlayAccountUrl = field("developerPageUrl");
  }
  // Has to come after the fields above, since it tests and downloads from configFileUrl.
  LoadDescriptor();
}

void CrossPromotion::LoadDescriptor() {
  if (configFileUrl.empty() || !IsWebAddress(configFileUrl)) {
    Hide(HomeArea, home);
    LogError("No or invalid cross promotion link, disabling cross promotions.");
    return;
  }
  if (CrossPromoUtils::ConfigFileExists()) {
    auto text = Storage::Read(CrossPromoUtils::kSettingsFileName);
    // The cached list is read before the download starts so that ProcessDescriptor has a version
    // to compare with. An unreadable or malformed cache leaves null, which makes whatever list is
    // downloaded count as newer.
    auto parsed = text ? CrossPromoDescriptor::Parse(*text) : std::nullopt;
    _currentDesc = parsed ? std::make_shared<const CrossPromoDescriptor>(std::move(*parsed)) : nullptr;
    StartRoutine("DownloadJsonDescriptor", DownloadJsonDescriptor());
  } else if (Device::IsNetworkReachable()) {
    StartRoutine("DownloadJsonDescriptor", DownloadJsonDescriptor());
  }
}

// `url` is a reference held across the coroutine, so the caller must keep the string alive until
// the task is awaited. The callers here pass a member or a string inside a descriptor they hold.
Task<HttpResponse> CrossPromotion::Fetch(const std::string& url, size_t maxBytes) {
  HttpRequest request;
  request.url = url;
  request.maxBytes = maxBytes;
  request.timeoutSeconds = downloadTimeoutSeconds;
  HttpResponse response = co_await Http::Send(std::move(request));
  co_return response;
}

Routine CrossPromotion::DownloadJsonDescriptor() {
  if (configFileUrl.empty()) co_return;
  HttpResponse r = co_await Fetch(configFileUrl, maxDescriptorBytes);
  // A failed download ends the routine with _currentDesc and the cached file unchanged.
  if (!r.ok()) {
    LogError("SelfCrossPromo - DownloadJsonDescriptor: WWW error: " + r.error);
    co_return;
  }
  LogInfo("SelfCrossPromo: Descriptor downloaded " + Storage::Root().string());
  ProcessDescriptor(r.body);
}

// Has three outcomes: a newer list replaces the cached one and its media, a list that is not newer
// is dropped and just the missing media are fetched, and a first list is stored and fetched. A
// text that does not parse changes nothing.
void CrossPromotion::ProcessDescriptor(const std::string& text) {
  auto parsed = CrossPromoDescriptor::Parse(text);
  if (!parsed) {
    LogError("SelfCrossPromo: Error parsing downloaded descriptor file");
    return;
  }
  auto next = std::make_shared<const CrossPromoDescriptor>(std::move(*parsed));
  if (CrossPromoUtils::ConfigFileExists()) {
    // The comparison is strict: with version 5 cached, a downloaded 5 keeps the cached list even
    // if its contents differ, and 6 replaces it.
    if (!_currentDesc || next->Version > _currentDesc->Version) {
      // Old files must go before the new list is used: CPIcon_0.png would otherwise be shown for
      // whatever game is now item 0. The old descriptor is passed because its length says which
      // indexes can have files.
      if (_currentDesc) DeleteCachedMedia(*_currentDesc);
      if (!Storage::Write(CrossPromoUtils::kSettingsFileName, text)) return;
      // Set after the text is on disk and before the routines start, because they take their list
      // from this field.
      _currentDesc = next;
      StartRoutine("DownloadVideos", DownloadVideos(true));
      StartRoutine("DownloadImages", DownloadImages(true));
    } else {
      // Not forced: files already in the cache are kept, so an earlier download that broke off is
      // completed here.
      StartRoutine("DownloadVideos", DownloadVideos(false));
      StartRoutine("DownloadImages", DownloadImages(false));
      CheckCachedMedia();
      FillHome();
      LogInfo("SelfCrossPromo: Downloaded version is not new.");
    }
    return;
  }
  LogInfo("SelfCrossPromo: First time file load");
  if (!Storage::Write(CrossPromoUtils::kSettingsFileName, text)) return;
  _currentDesc = next;
  StartRoutine("DownloadVideos", DownloadVideos(false));
  StartRoutine("DownloadImages", DownloadImages(false));
  // Files may already be lying in the data folder although the list was not, so the home area is
  // filled now and again as icons arrive.
  CheckCachedMedia();
  FillHome();
}

void CrossPromotion::DeleteCachedMedia(const CrossPromoDescriptor& desc) {
  for (int i = 0; i < static_cast<int>(desc.Items.size()); ++i)
    for (const std::string& name :
         {CrossPromoUtils::GetVideoFileName(i), CrossPromoUtils::GetImagesFileName(i, ImageType::Icon),
          CrossPromoUtils::GetImagesFileName(i, ImageType::Promo)})
      if (Storage::Exists(name)) Storage::Delete(name);
}

// ---------------------------------------------------------------------------------------------------------------
// Media downloads. Each routine works on the descriptor it started with, so a newer one taking over meanwhile
// does not shift the items under it.

Routine CrossPromotion::DownloadVideos(bool forced) {
  // Holding the shared pointer keeps this list alive while the routine is suspended, even after
  // _currentDesc moves on to another one.
  auto desc = _currentDesc;
  if (!desc) {
    LogError("SelfCrossPromo: desciptor is NULL");
    co_return;
  }
  for (int i = 0; i < static_cast<int>(desc->Items.size()); ++i) {
    if (!WithinItemBudget(i)) break;
    const AppItem& item = desc->Items[i];
    if (item.VideoURL == kNoMedia) {
      // The item has no video by its own declaration, so nothing is requested and no error is
      // logged.
      isVideoAvailable = false;
    } else if (Storage::Exists(CrossPromoUtils::GetVideoFileName(i)) && !forced) {
      isVideoAvailable = true;
      // A cached video can be shown at once, without waiting for the downloads of later items.
      FillHome();
    } else {
      // Awaited before the next item, so this routine has one download running at a time. A failed
      // item does not stop the ones after it.
      bool ok = co_await DownloadVideo(desc, i);
      if (!ok) {
        LogError("SelfCrossPromo: Failded to load videos");
        isVideoAvailable = false;
      }
    }
  }
}

// The descriptor is passed by value, so the coroutine owns a share of it and the address it reads
// stays valid while suspended.
Task<bool> CrossPromotion::DownloadVideo(std::shared_ptr<const CrossPromoDescriptor> desc, int index) {
  HttpResponse r = co_await Fetch(desc->Items[index].VideoURL, maxMediaBytes);
  if (!r.ok()) {
    LogError("SelfCrossPromo - DownloadVideo: WWW error: " + r.error);
    isVideoAvailable = false;
    co_return false;
  }
  if (!StoreMedia(CrossPromoUtils::GetVideoFileName(index), r.body)) co_return false;
  isVideoAvailable = true;
  co_return true;
}

Routine CrossPromotion::DownloadImages(bool forced) {
  auto desc = _currentDesc;
  if (!desc) co_return;
  for (int i = 0; i < static_cast<int>(desc->Items.size()); ++i) {
    if (!WithinItemBudget(i)) break;
    const AppItem& item = desc->Items[i];
    if (item.LoadingImageURL != kNoMedia) {
      // `forced` is set when the list was replaced; a file under this name is then fetched again
      // even if it exists.
      if (Storage::Exists(CrossPromoUtils::GetImagesFileName(i, ImageType::Promo)) && !forced) {
        isPromoAvailable = true;
      } else {
        bool ok = co_await DownloadPromo(desc, i);
        if (!ok) {
          LogError("SelfCrossPromo: Failded to load image");
          isPromoAvailable = false;
        }
      }
    }
    if (item.IconURL != kNoMedia) {
      if (Storage::Exists(CrossPromoUtils::GetImagesFileName(i, ImageType::Icon)) && !forced) {
        isIconAvailable = true;
      } else {
        bool ok = co_await DownloadIcon(desc, i);
        if (ok) {
          // The home area shows icons, so a new one triggers another choice. Promotional images
          // are used by the loading area alone, which makes its choice when
          // ShowLoadingCrossPromotion is called.
          FillHome();
        } else {
          LogError("SelfCrossPromo: Failded to load image");
          isIconAvailable = false;
        }
      }
    }
  }
}

Task<bool> CrossPromotion::DownloadPromo(std::shared_ptr<const CrossPromoDescriptor> desc, int index) {
  const AppItem& item = desc->Items[index];
  if (item.LoadingImageURL == kNoMedia) co_return false;
  HttpResponse r = co_await Fetch(item.LoadingImageURL, maxMediaBytes);
  if (!r.ok()) {
    LogError("SelfCrossPromo - DownloadPromos: WWW error: " + r.error);
    isPromoAvailable = false;
    co_return false;
  }
  // Checked before storing, because a picture that cannot be decoded would be deleted by LoadPNG
  // on first use and then downloaded again.
  if (std::string why = co_await CheckPicture(r.body); !why.empty()) {
    LogError("SelfCrossPromo - DownloadPromos: " + item.LoadingImageURL + ": " + why + "; not stored");
    isPromoAvailable = false;
    co_return false;
  }
  if (!StoreMedia(CrossPromoUtils::GetImagesFileName(index, ImageType::Promo), r.body)) co_return false;
  isPromoAvailable = true;
  co_return true;
}

// Follows the order of DownloadPromo: fetch, test decode, then store within the cache budget. The
// flag is set last, once the file is written.
Task<bool> CrossPromotion::DownloadIcon(std::shared_ptr<const CrossPromoDescriptor> desc, int index) {
  HttpResponse r = co_await Fetch(desc->Items[index].IconURL, maxMediaBytes);
  if (!r.ok()) {
    LogError("SelfCrossPromo - DownloadIcons: WWW error: " + r.error);
    co_return false;
  }
  if (std::string why = co_await CheckPicture(r.body); !why.empty()) {
    LogError("SelfCrossPromo - DownloadIcons: " + desc->Items[index].IconURL + ": " + why + "; not stored");
    co_return false;
  }
  if (!StoreMedia(CrossPromoUtils::GetImagesFileName(index, ImageType::Icon), r.body)) co_return false;
  isIconAvailable = true;
  co_return true;
}

// Indexes count from 0, so with a limit of 20 item 19 is fetched and item 20 is not. Callers leave
// their loop on false, which keeps the warning to one a routine.
bool CrossPromotion::WithinItemBudget(int index) {
  if (index < static_cast<int>(maxCachedItems)) return true;
  LogWarning("SelfCrossPromo: the descriptor lists more than " + std::to_string(maxCachedItems) +
             " items; the media of the others are not fetched");
  return false;
}

bool CrossPromotion::StoreMedia(const std::string& name, const std::string& bytes) {
  // The whole cache counts, the file being replaced aside: many small items must not add up past the budget.
  uintmax_t used = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Storage::Root(), ec)) {
    std::string file = e.path().filename().string();
    // Counted by file name prefix, so the descriptor and other data in the same folder do not use
    // up the media budget.
    bool media = file.rfind("CPVideo_", 0) == 0 || file.rfind("CPIcon_", 0) == 0 || file.rfind("CPPromo_", 0) == 0;
    std::error_code sizeError;
    uintmax_t size = e.is_regular_file(sizeError) ? e.file_size(sizeError) : 0;
    // The file about to be overwritten is left out. With a budget of 100, 90 in use and 30 of that
    // in the old file, a new one of 35 makes 60 + 35 = 95 and fits.
    if (media && file != name && !sizeError) used += size;
  }
  if (used + bytes.size() > maxCacheBytes) {
    LogError("SelfCrossPromo: " + name + " (" + std::to_string(bytes.size()) +
             " bytes) would take the media cache past " + std::to_string(maxCacheBytes) + " bytes; not stored");
    return false;
  }
  return Storage::Write(name, bytes);
}

// Decodes a downloaded picture on a worker thread, so that a large one never holds a frame; the reason it is
// refused, or empty when it can be shown.
Task<std::string> CrossPromotion::CheckPicture(const std::string& bytes) {
  // The worker gets its own shared copy of the bytes, so it does not depend on the caller's
  // response still existing when it decodes.
  auto copy = std::make_shared<const std::string>(bytes);
  // A future cannot be copied, so it is held by a shared pointer that the waiting condition and
  // the final read both use.
  auto job = std::make_shared<std::future<std::string>>(std::async(std::launch::async, [copy] {
    std::string error;
    return DecodePNG(*copy, &error, CrossPromoUtils::kMaxPromoPicturePixels) ? std::string() : error;
  }));
  // A wait of zero seconds asks for the state without blocking, so the main thread goes on drawing
  // frames while the worker decodes.
  WaitUntil decoded([job] { return job->wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  co_await decoded;
  // Does not block, since the wait above ended with the result ready. A future gives its result
  // once, so this has to stay the sole get().
  co_return job->get();
}

void CrossPromotion::CheckCachedMedia() {
  if (!_currentDesc) return;
  for (int i = 0; i < static_cast<int>(_currentDesc->Items.size()); ++i) {
    isVideoAvailable = Storage::Exists(CrossPromoUtils::GetVideoFileName(i));
    isPromoAvailable = Storage::Exists(CrossPromoUtils::GetImagesFileName(i, ImageType::Promo));
    isIconAvailable = Storage::Exists(CrossPromoUtils::GetImagesFileName(i, ImageType::Icon));
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Choosing and showing.

// A uniform draw over the items other than this game for which `usable` holds. `usable` may be called on
// every candidate (it loads the item's media, and an item whose media cannot be shown is drawn no more). When
// every item is this game, there are none, or none is usable: -1, and the caller shows something else.
int CrossPromotion::ChooseGame(const std::function<bool(int)>& usable) const {
  if (!_currentDesc) return -1;
  const auto& items = _currentDesc->Items;
  // The running game is excluded by its id so that it does not advertise itself.
  const std::string self = ApplicationId();
  std::vector<int> candidates;
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (items[i].Id != self) candidates.push_back(i);
  // Each refusal removes a candidate, so the loop ends. With four items of which item 1 is this
  // game, the candidates are 0, 2, 3; a pick of 1 tries item 2, and if that is refused the next
  // draw is over 0 and 3.
  while (!candidates.empty()) {
    int pick = Random::Range(0, static_cast<int>(candidates.size()));
    int r = candidates[pick];
    if (usable(r)) return r;
    // Erased by position in the candidate list, not by item index; the two differ as soon as an
    // item has been left out.
    candidates.erase(candidates.begin() + pick);
  }
  return -1;
}

// Tries a cached video on the player itself, so the player's source changes even when the
// candidate is refused. `picture` is written on success with a player and is otherwise left
// untouched.
bool CrossPromotion::PrepareVideo(VideoPlayer* player, VideoSource source, int index,
                                  std::shared_ptr<RgbaImage>& picture) {
  if (!player) return true;  // no player to show it: the file's existence is all that is asked
  player->source = source;
  player->url = CrossPromoUtils::GetVideoPath(index);
  player->Prepare();
  // Read straight after Prepare, so this relies on the player having settled the outcome by the
  // time that call returns.
  if (!player->isPrepared()) {
    // Refused (not an mp4, over the frame budget, no frame): it would be refused at every start.
    Storage::Delete(CrossPromoUtils::GetVideoFileName(index));
    LogError("SelfCrossPromo: " + player->url + " cannot be played; the cached file is deleted");
    return false;
  }
  // The player draws its frames into this texture, so sharing the pointer is enough for the area's
  // Image to show the running video.
  picture = player->targetTexture;
  return true;
}

void CrossPromotion::SetClick(Ref<Button>& button, int& listener, AreaView& view, std::string url) {
  view.clickUrl = std::move(url);
  // One click action a button: a new filling replaces the previous one, so a click opens only the page of the
  // game now shown.
  if (Button* b = button.get()) {
    // Zero stands for "no listener added yet", so the first filling has nothing to remove.
    if (listener) b->onClick.RemoveListener(listener);
    // The address is captured by value, so the listener keeps its own page even if the view is
    // changed before the next filling.
    listener = b->onClick.AddListener([target = view.clickUrl] { OpenPromoted(target); });
  }
}

// The flag is stored as well as switching the object off, so that an area linked later is hidden
// by the push that follows linking.
void CrossPromotion::Hide(Ref<GameObject>& area, AreaView& view) {
  view.hidden = true;
  if (GameObject* a = area.get()) a->SetActive(false);
}

// Opens the page of the current view without needing a linked button; before the first filling the
// address is empty and nothing happens.
void CrossPromotion::ClickHome() {
  if (!home.clickUrl.empty()) OpenPromoted(home.clickUrl);
}
void CrossPromotion::ClickLoading() {
  if (!loading.clickUrl.empty()) OpenPromoted(loading.clickUrl);
}

// Names the first absent setting for the caller's log message; an empty result means the account
// can be shown.
std::string CrossPromotion::MissingAccountSetting() const {
  if (!AccountIcon) return "AccountIcon";
  if (AccountName.empty()) return "AccountName";
  if (PlayAccountUrl.empty()) return "PlayAccountUrl";
  return {};
}

void CrossPromotion::FillHome() {
  // The order of preference is a game with a video, a game with an icon, then the account. Each
  // call draws afresh, so the game shown can change as downloads finish.
  if (ShowHomeWithMedia(true) || ShowHomeWithMedia(false)) return;
  ShowHomeAccount();
}

// Shows a game whose media of that kind are cached and can be shown; false when there is none.
bool CrossPromotion::ShowHomeWithMedia(bool video) {
  if (!_currentDesc) return false;
  std::shared_ptr<RgbaImage> picture;
  // ChooseGame stops at the first item the lambda accepts, so after it returns `picture` belongs
  // to item r and not to a refused candidate.
  int r = ChooseGame([&](int i) {
    if (video)
      return Storage::Exists(CrossPromoUtils::GetVideoFileName(i)) &&
             PrepareVideo(HomeVideoPlayer.get(), VideoSource::Url, i, picture);
    picture = CrossPromoUtils::GetTexture(i, ImageType::Icon);
    return picture != nullptr;
  });
  if (r < 0) return false;
  // An empty video file marks a still picture, and is set each time so that an earlier video's
  // path does not remain.
  home.videoFile = video ? CrossPromoUtils::GetVideoPath(r) : std::string();
  home.picture = picture;
  const AppItem& item = _currentDesc->Items[r];
  home.item = r;
  home.title = item.AppTitle;
  SetClick(HomeButton, homeClickListener_, home, StoreAddressFor(item.Id));
  PushHome();
  return true;
}

void CrossPromotion::ShowHomeAccount() {
  // Tested before the view is touched, so an incomplete account does not leave it half filled.
  if (std::string missing = MissingAccountSetting(); !missing.empty()) {
    LogError("SelfCrossPromo: " + missing + " is not set, the home promotion will not load");
    Hide(HomeArea, home);
    return;
  }
  // An item of -1 says that the account is shown and not a game of the list.
  home.item = -1;
  home.videoFile.clear();
  home.picture = AccountIcon;
  home.title = AccountName;
  SetClick(HomeButton, homeClickListener_, home, PlayAccountUrl);
  PushHome();
}

// A game with its video and icon, else one with its icon and promotional image, else the account: an item
// missing a picture (not fetched, refused, deleted) is passed over rather than shown with a hole.
void CrossPromotion::ShowLoadingCrossPromotion() {
  std::shared_ptr<RgbaImage> icon, picture;
  // Captured by reference in the lambda below, so clearing it later turns the same test from "icon
  // and video" into "icon and promotional image".
  bool video = true;
  auto usable = [&](int i) {
    // File existence is tested first because it is cheap; decoding the icon and preparing the
    // video come after, for items that have both files.
    if (!Storage::Exists(CrossPromoUtils::GetImagesFileName(i, ImageType::Icon))) return false;
    if (video && !Storage::Exists(CrossPromoUtils::GetVideoFileName(i))) return false;
    if (!video && !Storage::Exists(CrossPromoUtils::GetImagesFileName(i, ImageType::Promo))) return false;
    icon = CrossPromoUtils::GetTexture(i, ImageType::Icon);
    if (!icon) return false;
    // The video comes last because preparing it changes the player, which should not happen for an
    // item whose icon is unusable.
    if (video) return PrepareVideo(LoadingVideoPlayer.get(), VideoSource::Url, i, picture);
    picture = CrossPromoUtils::GetTexture(i, ImageType::Promo);
    return picture != nullptr;
  };
  int r = ChooseGame(usable);
  if (r < 0) {
    // Second round over the whole list. If item 0 has icon and video and item 1 has icon and
    // image, item 1 gets its turn just when item 0's video or icon was refused.
    video = false;
    r = ChooseGame(usable);
  }
  if (r < 0) {
    ShowLoadingAccount();
    return;
  }
  // The view is written after a choice is certain, so failed rounds leave no pieces of refused
  // items in it.
  loading.icon = icon;
  loading.picture = picture;
  loading.videoFile = video ? CrossPromoUtils::GetVideoPath(r) : std::string();
  const AppItem& item = _currentDesc->Items[r];
  loading.item = r;
  loading.title = item.AppTitle;
  loading.account = item.AccountName;
  loading.accountTextShown = true;
  SetClick(LoadingButton, loadingClickListener_, loading, StoreAddressFor(item.Id));
  PushLoading();
}

void CrossPromotion::ShowLoadingAccount() {
  if (std::string missing = MissingAccountSetting(); !missing.empty()) {
    LogError("SelfCrossPromo: " + missing + " is not set, the loading promotion will not load");
    Hide(LoadingArea, loading);
    return;
  }
  // The account's video is preferred over its still picture; with neither, the area is hidden.
  if (AccountVideo) {
    loading.videoFile = AccountVideo->file.string();
    if (VideoPlayer* p = LoadingVideoPlayer.get()) {
      // The account's video is a clip object and not a cache file, so the source is switched from
      // the Url mode used for games.
      p->source = VideoSource::Clip;
      p->clip = *AccountVideo;
      p->Prepare();
      loading.picture = p->targetTexture;
    }
  } else if (AccountPromoImage) {
    loading.videoFile.clear();
    loading.picture = AccountPromoImage;
  } else {
    LogError("SelfCrossPromo: AccountPromoImage is not set, the loading promotion will not load");
    Hide(LoadingArea, loading);
    return;
  }
  loading.item = -1;
  loading.icon = AccountIcon;
  loading.title = AccountName;
  // The title already holds the account's name, so the separate account line is switched off.
  loading.accountTextShown = false;
  SetClick(LoadingButton, loadingClickListener_, loading, PlayAccountUrl);
  PushLoading();
}

void CrossPromotion::UseBundledAccountMedia() {
  if (Paths::GameDir().empty()) return;
  std::filesystem::path dir = Paths::GameDir() / "promo";
  // Loaded directly and not through CrossPromoUtils::LoadPNG, which deletes files it cannot
  // decode; bundled files must stay. If the icon is missing, MissingAccountSetting reports it
  // later.
  AccountIcon = LoadPNGFile(dir / "account_icon.png");
  AccountPromoImage = LoadPNGFile(dir / "account_promo.png");
  // AccountVideo is set for an existing file alone, because ShowLoadingAccount takes a set value
  // as the sign to skip the still picture.
  if (std::filesystem::exists(dir / "account_video.mp4"))
    AccountVideo = VideoClip{dir / "account_video.mp4", "account_video"};
}

}  // namespace k9
