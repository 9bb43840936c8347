// CrossPromotion: advertises the maker's other games. It keeps the downloaded descriptor and its media in the
// data folder (see cross_promo_utils.h), refreshes them from the descriptor address at scene start, and fills
// two areas: the home promotion (a menu screen) and the loading promotion (LoadingManager.LoadLevel calls
// ShowLoadingCrossPromotion). Each shows one randomly chosen game other than this one, or else the publishing
// account itself, with a button to the store page.
//
// What each area shows is kept in plain fields (the item shown, the texture of each picture, the titles, the
// address the button opens, whether the area was hidden), so that it can be read without a UI; the UI elements,
// when set, are filled from the same values. Lives with its scene; the cache lives across runs.
//
// Settings (Settings::Current(), read at scene start):
//   "crossPromoAccounts"     array of up to 10 objects {"descriptorUrl", "accountName", "developerPageUrl"},
//                            indexed by SelectGameStore; default: every entry empty (cross-promotion off)
//   "storeAppDetailsUrl"     the store's app-details address, followed by a game's Id;
//                            default "https://play.google.com/store/apps/details?id="
//   "applicationId"          this game's own store identifier; default "com.airportk9.sniffer"
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"
#include "platform/media/image.h"
#include "platform/media/video.h"
#include "platform/net/http.h"
#include "platform/ui/widgets.h"
#include "promo/cross_promo_descriptor.h"
#include "promo/cross_promo_utils.h"

namespace k9 {

// Which publishing account this build belongs to: an index into the account table.
enum class GameStoreAccount : int {
  Account0,
  Account1,
  Account2,
  Account3,
  Account4,
  Account5,
  Account6,
  Account7,
  Account8,
  Account9
};

class CrossPromotion : public Component {
 public:
  static inline SingletonSlot<CrossPromotion> instance;

  // --- Scene-set.
  GameStoreAccount SelectGameStore = GameStoreAccount::Account0;  // outside 0..9 keeps the scene's values
  std::string configFileUrl;
  Ref<GameObject> HomeArea;
  Ref<GameObject> LoadingArea;
  Ref<VideoPlayer> HomeVideoPlayer;
  Ref<VideoPlayer> LoadingVideoPlayer;
  Ref<VideoPlayer> FullscreenVideoPlayer;
  std::shared_ptr<RgbaImage> AccountIcon;
  std::shared_ptr<RgbaImage> AccountPromoImage;
  std::optional<VideoClip> AccountVideo;
  std::string AccountName;
  std::string PlayAccountUrl;
  Ref<Image> HomeImage;
  Ref<Text> HomeGameNameText;
  Ref<Button> HomeButton;
  Ref<Image> LoadingImage;
  Ref<Image> LoadingScreenIcon;
  Ref<Text> LoadingGameNameText;
  Ref<Text> LoadingAccountText;
  Ref<Button> LoadingButton;
  // Largest descriptor and media file accepted, in bytes; a larger download fails and changes nothing.
  size_t maxDescriptorBytes = 1 << 20;
  size_t maxMediaBytes = 32 << 20;
  // The media cache's budget: items past the first maxCachedItems get no media; a media file that would take the
  // cache's files (CPVideo_, CPIcon_, CPPromo_) past maxCacheBytes is not stored. Both logged.
  size_t maxCachedItems = 20;
  uintmax_t maxCacheBytes = 96ull << 20;
  // Whole-transfer limit of each download, in real seconds.
  double downloadTimeoutSeconds = 20;

  // --- Run state.
  std::shared_ptr<const CrossPromoDescriptor> _currentDesc;
  bool isVideoAvailable = false;
  bool isPromoAvailable = false;
  bool isIconAvailable = false;

  // What the areas show now. Pushed into the UI elements above when they are set, at each filling: the titles
  // and the account name into the labels, the pictures into the images' `texture` (a video's target texture
  // keeps changing under the same pointer), the button's click action, the account label's object.
  struct AreaView {
    int item = -2;                       // item index shown; -1: the account; -2: never filled
    std::shared_ptr<RgbaImage> picture;  // HomeImage / LoadingImage (a PNG, or a video's target texture)
    std::shared_ptr<RgbaImage> icon;     // LoadingScreenIcon
    std::string videoFile;               // the file or clip its player was given; empty: no video
    std::string title;                   // HomeGameNameText / LoadingGameNameText
    std::string account;                 // LoadingAccountText
    bool accountTextShown = true;
    std::string clickUrl;  // what the button opens; empty: no click action
    bool hidden = false;   // the area was hidden because it cannot be filled
  };
  AreaView home;
  AreaView loading;

  // Fills the loading promotion area (called by LoadingManager.LoadLevel).
  void ShowLoadingCrossPromotion();
  // Does nothing (there is no full-screen promotion in this game).
  void ShowFullScreenCrossPromotion() {}
  // Runs the home or loading button's click action, as a click on the button does.
  void ClickHome();
  void ClickLoading();
  // The account media drawn at build time (tools/promo_media): icon, promotional image and video clip.
  void UseBundledAccountMedia();
  // Puts `player` in `slot` and loops it (stop and prepare again at its end; play once prepared). Each player
  // is hooked once, however often it is attached.
  void AttachPlayer(Ref<VideoPlayer>& slot, VideoPlayer& player);
  // Writes both areas' views into their linked elements (see AreaView); a hidden area is deactivated.
  void RefreshAreas();
  // The store's app-details address for a game's Id (the Id URL-encoded).
  static std::string StoreAddressFor(const std::string& id);

  void Awake() override;
  void Start() override;

 private:
  void LoadDescriptor();
  Routine DownloadJsonDescriptor();
  void ProcessDescriptor(const std::string& text);
  Routine DownloadVideos(bool forced);
  Routine DownloadImages(bool forced);
  Task<bool> DownloadVideo(std::shared_ptr<const CrossPromoDescriptor> desc, int index);
  Task<bool> DownloadPromo(std::shared_ptr<const CrossPromoDescriptor> desc, int index);
  Task<bool> DownloadIcon(std::shared_ptr<const CrossPromoDescriptor> desc, int index);
  Task<HttpResponse> Fetch(const std::string& url, size_t maxBytes);
  void DeleteCachedMedia(const CrossPromoDescriptor& desc);
  void CheckCachedMedia();
  bool WithinItemBudget(int index);
  bool StoreMedia(const std::string& name, const std::string& bytes);
  Task<std::string> CheckPicture(const std::string& bytes);
  int ChooseGame(const std::function<bool(int)>& usable) const;
  bool PrepareVideo(VideoPlayer* player, VideoSource source, int index, std::shared_ptr<RgbaImage>& picture);
  void FillHome();
  bool ShowHomeWithMedia(bool video);
  void ShowHomeAccount();
  void ShowLoadingAccount();
  std::string MissingAccountSetting() const;
  void SetClick(Ref<Button>& button, int& listener, AreaView& view, std::string url);
  void Hide(Ref<GameObject>& area, AreaView& view);

  void HookPlayer(VideoPlayer& player);
  void PushHome();
  void PushLoading();

  std::vector<Ref<VideoPlayer>> hookedPlayers_;
  int homeClickListener_ = 0;
  int loadingClickListener_ = 0;
};

}  // namespace k9
