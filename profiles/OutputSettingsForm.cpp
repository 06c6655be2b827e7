/*
 * Runs the Output Settings dialog, where each chooser stands for one profile setting and the
 * controls hold the output choices for the whole run. BuildControls lays out the controls and
 * registers the choosers in choosers_. ConnectHandlers ties user picks and focus to the
 * description box, and FormCreate settles the overlapping panels. LoadProfile fills every chooser
 * from a profile file and reruns the visibility rules, and Selection copies the controls into an
 * OutputSelection that CheckForJob and the OptionBuilder wrappers read. FormShow records the
 * controls in Snapshot so that Cancel or Escape can put them back, while OK only validates the
 * texts and closes.
 */
#include "profiles/OutputSettingsForm.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/PathRoutines.h"
#include "platform/Guarded.h"
#include "profiles/OptionBuilder.h"
#include "widgets/Controls.h"
#include "widgets/LayoutScale.h"

namespace vuvide {
namespace {

// Two rows for the settings of today's codecs (quality, speed, frame rate) below the
// aspect; everything under them moves down by their height.
constexpr int kModernRows = 56;
// Geometries in this file are given before Scaled is applied to them.
constexpr int kClientWidth = 413;
// Example: 473 + 56 gives a client height of 529.
constexpr int kClientHeight = 473 + kModernRows;
constexpr int kPanelWidth = 377;
constexpr int kRowHeight = 21;

// A chooser bound to one profile section. The section name is kept as the chooser's
// hint; hints are not shown in this window.
QComboBox* NewChooser(QWidget* parent, const char* name, const SettingInfo& info,
                      const QString& accessibleName, QRect geometry) {
  // Only free-text settings get an editable chooser; the others offer the profile's choices alone.
  auto* chooser = new QComboBox(parent);
  chooser->setObjectName(name);
  chooser->setProperty("hint", QString::fromUtf8(info.section));
  chooser->setEditable(info.freeText);
  if (info.freeText) {
    // Typed text stays as typed: no completion from the choices, and Enter never adds
    // the text to the choices (they come from the profile only).
    chooser->setCompleter(nullptr);
    chooser->setInsertPolicy(QComboBox::NoInsert);
  }
  NameChooser(chooser, accessibleName);
  chooser->setMaxVisibleItems(12);
  chooser->setGeometry(Scaled(geometry));
  return chooser;
}

QFrame* NewPanel(QWidget* parent, const char* name, QRect geometry) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setGeometry(Scaled(geometry));
  return panel;
}

void Fill(QComboBox* chooser, const ChooserState& state) {
  // Clearing first drops the previous profile's choices before the new ones are added.
  chooser->clear();
  for (const auto& caption : state.choices) chooser->addItem(QString::fromStdString(caption));
  chooser->setCurrentIndex(state.selected);
  // The edit text is set after the index because selecting an item replaces an editable chooser's
  // text with that item's caption. This order keeps a stored value that matches no choice.
  if (chooser->isEditable()) chooser->setEditText(QString::fromStdString(state.text));
}

bool IsWholeNumber(const QString& text) {
  // This is the same parser that the option builder uses for the audio bitrate.
  return ParseWholeNumberText(text.toStdString()).has_value();
}

}  // namespace

TopSettingForm::TopSettingForm(DialogContext context)
    : ProgramDialog(std::move(context), "Output Settings", kClientWidth, kClientHeight) {
  setObjectName("TopSettingForm");
  setAccessibleName("Output Settings");
  // Controls must exist before handlers are connected and before FormCreate moves and hides them,
  // hence this order.
  BuildControls();
  ConnectHandlers();
  FormCreate();
}

void TopSettingForm::BuildControls() {
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  setFont(LayoutFont(font));

  const auto& settings = Settings();
  // The lookup assumes that Settings() lists the settings in the Setting enum's numbering.
  auto info = [&](Setting s) -> const SettingInfo& {
    return settings[static_cast<std::size_t>(s)];
  };
  constexpr int labelX = 16;
  constexpr int chooserX = 112;

  QLabel* label = NewLabel(this, "labVcodec", "Video Codec: ", QPoint(labelX, 17));
  cmbVcodec = NewChooser(this, "cmbVcodec", info(Setting::VideoCodec), "Video Codec",
                         QRect(chooserX, 14, 281, kRowHeight));
  label->setBuddy(cmbVcodec);

  label = NewLabel(this, "labVbitrate", "Video Bitrate:", QPoint(labelX, 45));
  cmbVbitrate = NewChooser(this, "cmbVbitrate", info(Setting::VideoBitrate), "Video Bitrate",
                           QRect(chooserX, 42, 121, kRowHeight));
  label->setBuddy(cmbVbitrate);
  NewLabel(this, "labVbitrateUnit", "kbit", QPoint(chooserX + 127, 45));

  label = NewLabel(this, "labAspect", "Aspect:", QPoint(labelX, 73));
  cmbAspect = NewChooser(this, "cmbAspect", info(Setting::Aspect), "Aspect",
                         QRect(chooserX, 70, 121, kRowHeight));
  label->setBuddy(cmbAspect);

  // These three rows are kept in members because OfferedRowsRule hides them when the profile
  // offers no choices for them.
  labVideoQuality = NewLabel(this, "labVideoQuality", "Quality:", QPoint(labelX, 101));
  cmbVideoQuality = NewChooser(this, "cmbVideoQuality", info(Setting::VideoQuality), "Quality",
                               QRect(chooserX, 98, 121, kRowHeight));
  labVideoQuality->setBuddy(cmbVideoQuality);
  labEncoderSpeed = NewLabel(this, "labEncoderSpeed", "Speed:", QPoint(248, 101));
  cmbEncoderSpeed = NewChooser(this, "cmbEncoderSpeed", info(Setting::EncoderSpeed), "Speed",
                               QRect(292, 98, 101, kRowHeight));
  labEncoderSpeed->setBuddy(cmbEncoderSpeed);
  labFrameRate = NewLabel(this, "labFrameRate", "Frame Rate:", QPoint(labelX, 129));
  cmbFrameRate = NewChooser(this, "cmbFrameRate", info(Setting::FrameRate), "Frame Rate",
                            QRect(chooserX, 126, 185, kRowHeight));
  labFrameRate->setBuddy(cmbFrameRate);

  gpbOutputSize = new QGroupBox("Output Size", this);
  gpbOutputSize->setObjectName("gpbOutputSize");
  gpbOutputSize->setAccessibleName("Output Size");
  // From here on each y adds kModernRows, the height of the two rows above.
  gpbOutputSize->setGeometry(Scaled(QRect(labelX, 98 + kModernRows, kPanelWidth, 84)));
  rdbSelectSize = new QRadioButton(gpbOutputSize);
  rdbSelectSize->setObjectName("rdbSelectSize");
  rdbSelectSize->setAccessibleName("Size from the list");
  rdbSelectSize->setGeometry(Scaled(QRect(12, 25, 17, 17)));
  // Both radio buttons have the group box as parent, so Qt keeps them exclusive. List mode is the
  // starting state.
  rdbSelectSize->setChecked(true);
  cmbVideoSize = NewChooser(gpbOutputSize, "cmbVideoSize", info(Setting::VideoSize), "Video Size",
                            QRect(34, 23, 185, kRowHeight));
  rdbManualSize = new QRadioButton("Manual", gpbOutputSize);
  rdbManualSize->setObjectName("rdbManualSize");
  rdbManualSize->setAccessibleName("Manual");
  rdbManualSize->setGeometry(Scaled(QRect(12, 53, 70, 17)));
  label = NewLabel(gpbOutputSize, "labWidth", "Width:", QPoint(90, 54));
  edtWidth = new QLineEdit(gpbOutputSize);
  edtWidth->setObjectName("edtWidth");
  edtWidth->setAccessibleName("Width");
  edtWidth->setGeometry(Scaled(QRect(134, 51, 57, kRowHeight)));
  label->setBuddy(edtWidth);
  label = NewLabel(gpbOutputSize, "labHeight", "Height:", QPoint(206, 54));
  edtHeight = new QLineEdit(gpbOutputSize);
  edtHeight->setObjectName("edtHeight");
  edtHeight->setAccessibleName("Height");
  edtHeight->setGeometry(Scaled(QRect(252, 51, 57, kRowHeight)));
  label->setBuddy(edtHeight);

  label = NewLabel(this, "labAcodec", "Audio Codec:", QPoint(labelX, 197 + kModernRows));
  cmbAcodec = NewChooser(this, "cmbAcodec", info(Setting::AudioCodec), "Audio Codec",
                         QRect(chooserX, 194 + kModernRows, 185, kRowHeight));
  label->setBuddy(cmbAcodec);

  // Both panels are placed over one another by FormCreate.
  panLavc = NewPanel(this, "panLavc", QRect(labelX, 222 + kModernRows, 300, 52));
  label = NewLabel(panLavc, "labAbitrate", "Audio Bitrate:", QPoint(0, 3));
  cmbAbitrate = NewChooser(panLavc, "cmbAbitrate", info(Setting::AudioBitrate), "Audio Bitrate",
                           QRect(chooserX - labelX, 0, 121, kRowHeight));
  label->setBuddy(cmbAbitrate);
  NewLabel(panLavc, "labAbitrateUnit", "Kbps", QPoint(chooserX - labelX + 127, 3));

  // panMP3 starts at x 200; FormCreate moves it onto panLavc's x and gives both panels the panel
  // width.
  panMP3 = NewPanel(this, "panMP3", QRect(200, 222 + kModernRows, 193, 52));
  labVBR = NewLabel(panMP3, "labVBR", "Encode To:", QPoint(0, 3));
  cmbEncodeTo = NewChooser(panMP3, "cmbEncodeTo", info(Setting::Mp3Encode), "Encode To",
                           QRect(chooserX - labelX, 0, 185, kRowHeight));
  labVBR->setBuddy(cmbEncodeTo);
  labQuality = NewLabel(panMP3, "labQuality", "Quality:", QPoint(0, 31));
  cmbQuality = NewChooser(panMP3, "cmbQuality", info(Setting::VbrQuality), "Quality",
                          QRect(chooserX - labelX, 28, 121, kRowHeight));
  labQuality->setBuddy(cmbQuality);
  labBitrate = NewLabel(panMP3, "labBitrate", "Bitrate:", QPoint(0, 59));
  cmbBitrate = NewChooser(panMP3, "cmbBitrate", info(Setting::AbrCbrBitrate), "Bitrate",
                          QRect(chooserX - labelX, 56, 121, kRowHeight));
  labBitrate->setBuddy(cmbBitrate);
  // The ABR/CBR row starts hidden behind the VBR quality row. EncodingModeRule decides between
  // them once a mode is known.
  labBitrate->hide();
  cmbBitrate->hide();

  label = NewLabel(this, "labChannels", "Channels:", QPoint(labelX, 285 + kModernRows));
  cmbChannels = NewChooser(this, "cmbChannels", info(Setting::Channels), "Channels",
                           QRect(chooserX, 282 + kModernRows, 121, kRowHeight));
  label->setBuddy(cmbChannels);

  label = NewLabel(this, "labSrate", "Sample Rate:", QPoint(labelX, 313 + kModernRows));
  cmbSrate = NewChooser(this, "cmbSrate", info(Setting::SampleRate), "Sample Rate",
                        QRect(chooserX, 310 + kModernRows, 121, kRowHeight));
  label->setBuddy(cmbSrate);
  NewLabel(this, "labSrateUnit", "HZ", QPoint(chooserX + 127, 313 + kModernRows));

  gpbDecription = new QGroupBox("Decription", this);
  gpbDecription->setObjectName("gpbDecription");
  gpbDecription->setAccessibleName("Decription");
  gpbDecription->setGeometry(Scaled(QRect(labelX, 342 + kModernRows, kPanelWidth, 82)));
  memDescription = new QPlainTextEdit(gpbDecription);
  memDescription->setObjectName("memDescription");
  memDescription->setAccessibleName("Description");
  memDescription->setReadOnly(true);
  memDescription->setFrameShape(QFrame::NoFrame);
  memDescription->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memDescription->setFocusPolicy(Qt::StrongFocus);  // in the tab order: it can be read and copied
  memDescription->setBackgroundRole(QPalette::Window);
  memDescription->viewport()->setBackgroundRole(QPalette::Window);
  memDescription->viewport()->setAutoFillBackground(true);
  memDescription->setGeometry(Scaled(QRect(10, 20, kPanelWidth - 20, 54)));

  btnOK = NewButton(this, "btnOK", "OK", QRect(232, 436 + kModernRows, 75, 25));
  btnCancel = NewButton(this, "btnCancel", "Cancel", QRect(318, 436 + kModernRows, 75, 25));

  // Chooser() indexes this list by the Setting value, so its order must follow the enum's
  // numbering. A chooser out of place would be filled from, and read into, another setting.
  choosers_ = {cmbVcodec,   cmbVideoSize,    cmbVbitrate,     cmbAspect,   cmbAcodec,
               cmbEncodeTo, cmbQuality,      cmbBitrate,      cmbAbitrate, cmbSrate,
               cmbChannels, cmbVideoQuality, cmbEncoderSpeed, cmbFrameRate};

  // Tab order follows the rows from top to bottom.
  const std::array<QWidget*, 20> tabOrder{
      cmbVcodec,    cmbVbitrate,   cmbAspect,    cmbVideoQuality, cmbEncoderSpeed,
      cmbFrameRate, rdbSelectSize, cmbVideoSize, rdbManualSize,   edtWidth,
      edtHeight,    cmbAcodec,     cmbAbitrate,  cmbEncodeTo,     cmbQuality,
      cmbBitrate,   cmbChannels,   cmbSrate,     btnOK,           btnCancel};
  // Each call links one widget to the next, so the 20 widgets take 19 calls.
  for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);
}

QComboBox* TopSettingForm::Chooser(Setting setting) const {
  return choosers_[static_cast<std::size_t>(setting)];
}

void TopSettingForm::ConnectHandlers() {
  const auto handle = [this](auto* sender, auto signal, auto fn) {
    GuardedConnect(sender, signal, this, shell(), fn);
  };
  // Only the user's picks and edits are changes: "activated" and "textEdited" are
  // never sent for selections and texts that the program sets.
  for (QComboBox* chooser : choosers_) {
    // The filter catches focus-in on every chooser, so that tabbing to one shows its description.
    chooser->installEventFilter(this);
    // The audio codec and the encoding mode also drive visibility rules, so they get their own
    // handlers. Only their picks are connected, not any typed text.
    if (chooser == cmbAcodec) {
      handle(chooser, &QComboBox::activated, [this] { cmbAcodecChange(); });
    } else if (chooser == cmbEncodeTo) {
      handle(chooser, &QComboBox::activated, [this] { cmbEncodeToChange(); });
    } else {
      // Every other chooser only refreshes the description, on a pick or on each typed character.
      handle(chooser, &QComboBox::activated, [this, chooser] { cmbVcodecChange(chooser); });
      if (chooser->lineEdit())
        handle(chooser->lineEdit(), &QLineEdit::textEdited,
               [this, chooser] { cmbVcodecChange(chooser); });
    }
  }
  handle(btnOK, &QPushButton::clicked, [this] { btnOKClick(); });
  handle(btnCancel, &QPushButton::clicked, [this] { btnCancelClick(); });
}

void TopSettingForm::FormCreate() {
  // The ABR/CBR row shares the place of the quality row; the MP3 panel covers the same
  // area as the audio bitrate panel. Only one of each pair is shown at a time.
  labBitrate->move(labBitrate->x(), labQuality->y());
  cmbBitrate->move(cmbBitrate->x(), cmbQuality->y());
  panLavc->resize(Scaled(kPanelWidth), panLavc->height());
  // panMP3 keeps its own y, which BuildControls made equal to panLavc's, and takes panLavc's x and
  // width.
  panMP3->setGeometry(panLavc->x(), panMP3->y(), Scaled(kPanelWidth), panMP3->height());
  // Before any profile is loaded the audio codec is empty: its rule shows the audio
  // bitrate panel alone, rather than both panels drawn over each other.
  AudioCodecRule();
  // With no profile yet every modern row's chooser is empty, so all three rows start hidden.
  OfferedRowsRule();
}

void TopSettingForm::FormShow() {
  // Editable choosers are recorded by text and the others by index. The ABR/CBR bitrate is
  // recorded by both, since Cancel restores its index and then its text.
  Snapshot.videoCodec = cmbVcodec->currentIndex();
  Snapshot.videoBitrate = cmbVbitrate->currentText();
  Snapshot.aspect = cmbAspect->currentIndex();
  Snapshot.selectSize = rdbSelectSize->isChecked();
  Snapshot.videoSize = cmbVideoSize->currentIndex();
  Snapshot.manualSize = rdbManualSize->isChecked();
  Snapshot.width = edtWidth->text();
  Snapshot.height = edtHeight->text();
  Snapshot.audioCodec = cmbAcodec->currentIndex();
  Snapshot.audioBitrate = cmbAbitrate->currentText();
  Snapshot.encodeTo = cmbEncodeTo->currentIndex();
  Snapshot.quality = cmbQuality->currentIndex();
  Snapshot.abrCbrBitrate = cmbBitrate->currentText();
  Snapshot.channels = cmbChannels->currentIndex();
  Snapshot.sampleRate = cmbSrate->currentText();
  Snapshot.abrCbrBitrateSelected = cmbBitrate->currentIndex();
  Snapshot.videoQuality = cmbVideoQuality->currentIndex();
  Snapshot.encoderSpeed = cmbEncoderSpeed->currentIndex();
  Snapshot.frameRate = cmbFrameRate->currentIndex();
}

void TopSettingForm::LoadProfile(const std::string& path) {
  // A missing file changes nothing, not even ProfileFile, so CheckForJob still sees the previous
  // state.
  if (!FileExists(path)) return;
  // Read whole first: a file that is no profile leaves the selection as it was.
  const ProfileContents contents = ReadProfile(path);
  ProfileFile = path;
  OutputExtension = contents.extension;
  CopyProfile = contents.copy;
  // Choosers are filled in Settings() order, and each rule runs at its setting's turn.
  for (const SettingInfo& info : Settings()) {
    Fill(Chooser(info.setting), contents.settings[static_cast<std::size_t>(info.setting)]);
    // The rules follow the program's own selections as they follow the user's. At the
    // audio codec's turn the MP3 choosers still hold the previous profile's choices.
    if (info.setting == Setting::AudioCodec) cmbAcodecChange();
    if (info.setting == Setting::Mp3Encode) cmbEncodeToChange();
  }
  // This runs after every chooser is filled, so a profile without quality, speed or frame-rate
  // choices hides those rows.
  OfferedRowsRule();
}

OutputSelection TopSettingForm::Selection() const {
  OutputSelection selection;
  for (const SettingInfo& info : Settings()) {
    const QComboBox* chooser = Chooser(info.setting);
    ChooserState& state = selection[info.setting];
    // Every chooser's captions, index and current text are copied, so later changes to the
    // controls leave the returned record as it is.
    for (int i = 0; i < chooser->count(); ++i)
      state.choices.push_back(chooser->itemText(i).toStdString());
    state.selected = chooser->currentIndex();
    state.text = chooser->currentText().toStdString();
  }
  // rdbSelectSize is not copied: the two radio buttons are exclusive, so manualSize alone tells
  // the mode.
  selection.manualSize = rdbManualSize->isChecked();
  selection.widthText = edtWidth->text().toStdString();
  selection.heightText = edtHeight->text().toStdString();
  return selection;
}

std::string TopSettingForm::CheckForJob(const std::string& profilePath) const {
  // ProfileFile is set only by LoadProfile on an existing file, so a non-empty ProfileFile serves
  // as the loaded flag.
  return JobSelectionProblem(Selection(), profilePath, !ProfileFile.empty());
}

std::string TopSettingForm::GetFrameSize(const std::string& profilePath,
                                         const Footage& footage) const {
  // Each wrapper builds a fresh Selection, so it reflects the controls at the moment of the call,
  // not the Snapshot.
  return vuvide::GetFrameSize(Selection(), profilePath, footage);
}

std::string TopSettingForm::GetFrameRate(const std::string& profilePath,
                                         const Footage& footage) const {
  return vuvide::GetFrameRate(Selection(), profilePath, footage);
}

std::string TopSettingForm::BuildJoinOptions(const std::string& profilePath,
                                             const Footage& footage) const {
  return vuvide::BuildJoinOptions(Selection(), profilePath, footage);
}

bool TopSettingForm::FollowsFootage(const std::string& profilePath) const {
  return vuvide::FollowsFootage(Selection(), profilePath);
}

void TopSettingForm::DescriptionDisplay(QComboBox* chooser) {
  std::string description;
  // A chooser that belongs to no setting leaves the description empty. Before any profile is
  // loaded, ProfileFile is empty as well.
  for (const SettingInfo& info : Settings())
    if (Chooser(info.setting) == chooser)
      description = ReadSettingDescription(ProfileFile, info.setting);
  // Example: description "D" on a chooser showing "MP3" reads "D", then a line break, then
  // "Current Value: MP3".
  memDescription->setPlainText(QString::fromStdString(description) + "\n" +
                               "Current Value: " + chooser->currentText());
}

void TopSettingForm::AudioCodecRule() {
  // Only the exact caption "MP3" shows the MP3 panel. An empty chooser or any other codec shows
  // the audio bitrate panel.
  const bool mp3 = cmbAcodec->currentText() == "MP3";
  panMP3->setVisible(mp3);
  panLavc->setVisible(!mp3);
}

void TopSettingForm::EncodingModeRule() {
  // Index 0 is taken as VBR. With no current item (-1) the ABR/CBR row is shown.
  const bool vbr = cmbEncodeTo->currentIndex() == 0;
  labQuality->setVisible(vbr);
  cmbQuality->setVisible(vbr);
  labBitrate->setVisible(!vbr);
  cmbBitrate->setVisible(!vbr);
}

void TopSettingForm::OfferedRowsRule() {
  const std::pair<QLabel*, QComboBox*> rows[] = {{labVideoQuality, cmbVideoQuality},
                                                 {labEncoderSpeed, cmbEncoderSpeed},
                                                 {labFrameRate, cmbFrameRate}};
  for (const auto& [label, chooser] : rows) {
    // A row shows only while its chooser has choices, so the rows follow what the loaded profile
    // offers.
    label->setVisible(chooser->count() > 0);
    chooser->setVisible(chooser->count() > 0);
  }
}

void TopSettingForm::cmbVcodecEnter(QComboBox* chooser) {
  DescriptionDisplay(chooser);
}

void TopSettingForm::cmbVcodecChange(QComboBox* chooser) {
  DescriptionDisplay(chooser);
}

void TopSettingForm::cmbAcodecChange() {
  AudioCodecRule();
  DescriptionDisplay(cmbAcodec);
}

void TopSettingForm::cmbEncodeToChange() {
  EncodingModeRule();
  DescriptionDisplay(cmbEncodeTo);
}

void TopSettingForm::ShowInvalid(const QString& text, const QString& caption) {
  MessageRequest request;
  request.owner = this;
  request.text = text;
  request.caption = caption;
  request.icon = MsgIcon::Information;
  request.buttons = MsgButtons::Ok;
  shell().messageBox(request);
}

void TopSettingForm::Reject(const QString& text, const QString& caption, QWidget* focus) {
  ShowInvalid(text, caption);
  // Focus moves after the message box returns, so the user lands on the field to correct.
  focus->setFocus();
}

void TopSettingForm::btnOKClick() {
  // Checks run from top to bottom, and the first failure returns with the dialog still open.
  // Nothing is stored here: the values simply stay in the controls.
  if (!IsWholeNumber(cmbVbitrate->currentText()))
    return Reject("The video bitrate is invalid.", "Invalid Video Bitrate", cmbVbitrate);
  // Width and height are checked only in manual mode; in list mode their texts may be anything.
  if (rdbManualSize->isChecked() && !IsWholeNumber(edtWidth->text()))
    return Reject("The output width is invalid.", "Invalid Width", edtWidth);
  if (rdbManualSize->isChecked() && !IsWholeNumber(edtHeight->text()))
    return Reject("The output height is invalid.", "Invalid Height", edtHeight);
  if (!IsWholeNumber(cmbSrate->currentText()))
    return Reject("The sample rate is invalid.", "Invalid Sample Rate", cmbSrate);
  // The audio bitrate is checked whatever the audio codec; its chooser may be hidden,
  // so the focus goes to the video bitrate chooser.
  const auto audioBitrate = ParseWholeNumberText(cmbAbitrate->currentText().toStdString());
  if (!audioBitrate)
    return Reject("The Audio bitrate is invalid.", "Invalid Audio Bitrate", cmbVbitrate);
  // An MP2 bitrate over 128 is corrected to "128", but the dialog stays open, so a second OK is
  // needed to accept it. The value 128 itself passes.
  if (cmbAcodec->currentText() == "MP2" && *audioBitrate > 128) {
    ShowInvalid("The maximum value of audio bitrate for MP2 codec is 128", "Invalid Audio Bitrate");
    cmbAbitrate->setEditText("128");
    cmbAbitrate->setFocus();
    return;
  }
  // close() is reached only when every check passed, and Snapshot is left untouched.
  close();
}

void TopSettingForm::btnCancelClick() {
  // The dialog closes first and the controls are restored after, so the updates below run on a
  // hidden dialog.
  close();
  cmbVcodec->setCurrentIndex(Snapshot.videoCodec);
  cmbVbitrate->setEditText(Snapshot.videoBitrate);
  cmbAspect->setCurrentIndex(Snapshot.aspect);
  rdbSelectSize->setChecked(Snapshot.selectSize);
  cmbVideoSize->setCurrentIndex(Snapshot.videoSize);
  rdbManualSize->setChecked(Snapshot.manualSize);
  edtWidth->setText(Snapshot.width);
  edtHeight->setText(Snapshot.height);
  cmbAcodec->setCurrentIndex(Snapshot.audioCodec);
  cmbAbitrate->setEditText(Snapshot.audioBitrate);
  cmbEncodeTo->setCurrentIndex(Snapshot.encodeTo);
  cmbQuality->setCurrentIndex(Snapshot.quality);
  // The index goes first and then the text: setting the index would overwrite a typed bitrate,
  // which the text then puts back.
  cmbBitrate->setCurrentIndex(Snapshot.abrCbrBitrateSelected);
  cmbBitrate->setEditText(Snapshot.abrCbrBitrate);
  cmbChannels->setCurrentIndex(Snapshot.channels);
  cmbSrate->setEditText(Snapshot.sampleRate);
  cmbVideoQuality->setCurrentIndex(Snapshot.videoQuality);
  cmbEncoderSpeed->setCurrentIndex(Snapshot.encoderSpeed);
  cmbFrameRate->setCurrentIndex(Snapshot.frameRate);
  // Indexes set from code send no "activated" signal, so the panel rules and the description are
  // rerun by hand. The description ends on the encoding-mode chooser.
  cmbAcodecChange();
  cmbEncodeToChange();
}

bool TopSettingForm::eventFilter(QObject* watched, QEvent* event) {
  // Only focus-in on one of the choosers updates the description. Every event is then passed on,
  // so none is consumed here.
  if (event->type() == QEvent::FocusIn)
    for (QComboBox* chooser : choosers_)
      if (watched == chooser) cmbVcodecEnter(chooser);
  return ProgramDialog::eventFilter(watched, event);
}

void TopSettingForm::keyPressEvent(QKeyEvent* event) {
  // Escape answers as Cancel does, as in any dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Clicking the button runs btnCancelClick, so Escape also restores the Snapshot.
    btnCancel->click();
    return;
  }
  // Escape with a modifier, and every other key, goes to the base class.
  ProgramDialog::keyPressEvent(event);
}

}  // namespace vuvide
