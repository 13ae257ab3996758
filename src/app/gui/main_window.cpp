/*
 * Builds the window's controls, lays them out, sets the tab order and wires each click to a
 * handler that runs the matching conversion operation inside Guarded or WithProgress, so any
 * exception ends as a message box. The conversion reports what it changed as a bit mask through
 * its listener, and Changed redraws only those parts: the sheet view, its selected row, or the
 * step controls. The two combos and the pair table are kept in step with the conversion's lists by
 * view objects made last in BuildControls. In the destructor, those views and the sheet view are
 * taken down before the members they read.
 */
#include "app/gui/main_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/importers.h"
#include "app/gui/style.h"

namespace app::gui {
namespace {

// fromUtf8 is needed because the French labels hold non-ASCII letters such as "à".
QString Q(const char* s) { return QString::fromUtf8(s); }

// Draws the cell that has the keyboard focus in bold, so the active cell stands out
// inside the selected row, and a cell's picture over its (merged) area at the size the
// sheet gives it.
class TSheetGridDelegate final : public QStyledItemDelegate {
 public:
  // Holds a reference to the model rather than a copy; the model and this delegate are both
  // children of SheetGrid, which the form deletes itself in its destructor.
  TSheetGridDelegate(const TSheetGridModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

  // Draws the ordinary cell first, then lays the picture over it from the cell's top-left corner
  // at the size the sheet gives it, clipped to the cell's rectangle. For a 200×100 picture in a
  // 64×20 cell, only the top-left 64×20 of the scaled picture shows.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const grid::TGridPicture* picture = model_.Grid().Picture(index.column(), index.row());
    if (!picture) return;
    // save and restore keep the clip and the render hint from leaking into the next cell's paint.
    painter->save();
    painter->setClipRect(option.rect);
    if (const QImage* image = model_.PictureImage(index.column(), index.row())) {
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(QRect(option.rect.topLeft(), QSize(picture->Width, picture->Height)), *image);
    } else {
      // A picture Qt cannot draw (a metafile) shows as a small crossed frame.
      const int side = std::min({16, picture->Width, picture->Height, option.rect.width(), option.rect.height()});
      // side is the smallest of 16, the picture's size and the cell's size, so the mark never
      // leaves the cell: a 10×30 cell gives side 10 and an 8×8 box at (1,1); at side 2 or less
      // nothing is drawn.
      const QRect box(option.rect.topLeft() + QPoint(1, 1), QSize(side - 2, side - 2));
      if (side > 2) {
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawRect(box);
        painter->drawLine(box.topLeft(), box.bottomRight());
        painter->drawLine(box.topRight(), box.bottomLeft());
      }
    }
    painter->restore();
  }

 protected:
  // Changes only this paint's copy of the font, so only the focused cell turns bold while the rest
  // of its selected row stays normal.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_HasFocus) option->font.setBold(true);
  }

 private:
  const TSheetGridModel& model_;
};

// Sets the object name, which the style sheet's #SheetGrid and #Memo2 selectors match, and an
// optional tool tip, then returns the widget so that creating and naming fit in one expression.
template <class T>
T* Named(T* widget, const char* name, const char* hint = nullptr) {
  widget->setObjectName(Q(name));
  if (hint) widget->setToolTip(Q(hint));
  return widget;
}

// The style sheet in ApplyStyle matches this property with its [stepTitle="true"] selectors.
void MarkStepTitle(QWidget* w) { w->setProperty(kStepTitle, true); }

// A horizontal separator between two numbered steps.
QFrame* Line(const char* name) {
  auto* f = Named(new QFrame, name);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Raised);
  f->setLineWidth(1);
  f->setMidLineWidth(1);
  return f;
}

}  // namespace

// With no message box or file chooser passed in, the form makes and owns real ones; messages_ and
// files_ point at whichever is in use.
TForm1::TForm1(IMessageBox* messages, IFileChooser* files, QWidget* parent) : QWidget(parent) {
  if (!messages) own_messages_ = std::make_unique<TQtMessageBox>(this);
  if (!files) own_files_ = std::make_unique<TDialogFileChooser>();
  messages_ = messages ? messages : own_messages_.get();
  files_ = files ? files : own_files_.get();
  // Made after messages_ is chosen, since the conversion keeps *messages_; grid_ and the three
  // lists are declared before conversion_, so they already exist.
  conversion_ = std::make_unique<TConversion>(grid_, champs_list_, carte_list_, memo2_list_, *messages_);

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Q(kCaption));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  // Controls come first: the layout, the tab order and the connections all use their pointers.
  BuildControls();
  BuildLayout();
  SetTabOrder();
  Connect();
  resize(774, 671);
  // Shows the empty grid and fills the version buttons, enabled states and both paths from the
  // conversion's starting state.
  Changed(chGrid | chState);
}

TForm1::~TForm1() {
  // The views and the grid model refer to members that go before Qt deletes the
  // child widgets; take them down first.
  champs_view_.reset();
  carte_view_.reset();
  memo2_view_.reset();
  // Deleting the view also deletes its child model and delegate; Qt drops it from this widget's
  // children, so it is not deleted a second time.
  delete SheetGrid;  // with its model, which reads grid_
}

void TForm1::BuildControls() {
  SheetGrid = Named(new QTableView, "SheetGrid");
  // The model is a child of SheetGrid and reads grid_ directly; ShowSheet calls Reload after each
  // new sheet.
  grid_model_ = new TSheetGridModel(grid_, SheetGrid);
  SheetGrid->setModel(grid_model_);
  SheetGrid->setItemDelegate(new TSheetGridDelegate(*grid_model_, SheetGrid));
  SheetGrid->horizontalHeader()->hide();
  SheetGrid->verticalHeader()->hide();
  // The empty grid's row height; ShowSheet replaces it with the sheet's own default.
  SheetGrid->verticalHeader()->setDefaultSectionSize(kEmptyRowHeight);
  SheetGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  SheetGrid->horizontalHeader()->setMinimumSectionSize(4);
  // The style's minimum row height would raise a sheet's low default rows.
  SheetGrid->verticalHeader()->setMinimumSectionSize(1);
  // Whole rows, one at a time, read-only: Changed mirrors grid_'s selected row here.
  SheetGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SheetGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SheetGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SheetGrid->setShowGrid(true);
  SheetGrid->setMouseTracking(true);
  SheetGrid->setWordWrap(false);
  SheetGrid->setMinimumHeight(120);

  Button1 = Named(new QPushButton(Q("1 - Cliquer ici pour choisir le fichier XLS à convertir :")), "Button1",
                  "Click to open XLS File");
  MarkStepTitle(Button1);
  Edit1 = Named(new QLineEdit, "Edit1", "Selected XLS File");
  Edit1->setReadOnly(true);
  Shape1 = Line("Shape1");
  Label6 = Named(new QLabel(Q("2 - Choisir la version VCard :")), "Label6");
  MarkStepTitle(Label6);
  VT = Named(new QGroupBox(Q("Version VCard")), "VT", "Choose VCard version before adding any field");
  version_buttons_ = new QButtonGroup(VT);
  const char* versions[] = {"V2.1", "V3.0", "V4.0"};
  auto* vt_layout = new QHBoxLayout(VT);
  for (int i = 0; i < 3; ++i) {
    VTItems[i] = Named(new QRadioButton(Q(versions[i])), i == 0 ? "VT0" : i == 1 ? "VT1" : "VT2",
                       "Choose VCard version before adding any field");
    // The button ids 0 to 2 are the version index that SetVersionIndex takes and that VersionIndex
    // gives back.
    version_buttons_->addButton(VTItems[i], i);
    vt_layout->addWidget(VTItems[i]);
  }
  Shape2 = Line("Shape2");
  Label7 = Named(new QLabel(Q("3 - Associer les champs :")), "Label7");
  MarkStepTitle(Label7);
  Label2 = Named(new QLabel(Q("Champs du fichiers XLS :")), "Label2");
  Label3 = Named(new QLabel(Q("Champs VCard :")), "Label3");
  for (QLabel* l : {Label2, Label3}) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  Champs = Named(new QComboBox, "Champs", "Fields in XLS File");
  Carte = Named(new QComboBox, "Carte", "Fields in VCard File");
  for (QComboBox* c : {Champs, Carte}) {
    // The combos ask for room for 14 characters rather than their longest item, so a long field
    // name cannot widen the steps column.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(14);
  }
  Button2 = Named(new QPushButton(Q("Ajouter")), "Button2", "Add an associate pair");
  Button4 = Named(new QPushButton(Q("Retirer")), "Button4", "Remove selected pair from grid");
  Shape3 = Line("Shape3");
  Label4 = Named(new QLabel(Q("4 - Choisr le nom du fichier VCard et son dossier de destination :")), "Label4");
  MarkStepTitle(Label4);
  Sauver = Named(new QLineEdit, "Sauver", "Path to the VCard File");
  Sauver->setReadOnly(true);
  SauverBrowse = Named(new QToolButton, "SauverBrowse", "Path to the VCard File");
  SauverBrowse->setText(QStringLiteral("…"));
  Button3 = Named(new QPushButton(Q("5 - Exporter")), "Button3", "Export to VCard File");
  MarkStepTitle(Button3);

  Bevel1 = Named(new QFrame, "Bevel1");
  Bevel1->setFrameShape(QFrame::Panel);
  Bevel1->setFrameShadow(QFrame::Sunken);
  // Starts with no rows; rows come only from the pair-list view made below.
  Memo2 = Named(new QTableWidget(0, 2), "Memo2");
  Memo2->setHorizontalHeaderLabels({Q("Champ XLS"), Q("Champ VCard")});
  Memo2->verticalHeader()->hide();
  Memo2->verticalHeader()->setDefaultSectionSize(18);
  // Two equal columns sharing the list's width, so that neither title is cut.
  Memo2->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Memo2->horizontalHeader()->setHighlightSections(false);
  // The vertical bar stays shown so that rows filling the list do not take width from the two
  // stretched columns; with the columns always fitting, a horizontal bar is never needed.
  Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo2->setSelectionBehavior(QAbstractItemView::SelectRows);
  Memo2->setSelectionMode(QAbstractItemView::SingleSelection);
  Memo2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Memo2->setWordWrap(false);

  // Made last: each view's constructor calls SetView, which at once pushes the list's current
  // items and selection into the widget.
  champs_view_ = std::make_unique<TComboPickListView>(*Champs, champs_list_);
  carte_view_ = std::make_unique<TComboPickListView>(*Carte, carte_list_);
  memo2_view_ = std::make_unique<TTablePairListView>(*Memo2, memo2_list_);
}

// The sheet grid takes all spare height (stretch 1) above a row that keeps its natural height
// (stretch 0): the framed pair list on the left and the steps on the right, sharing the width 2 to
// 3.
void TForm1::BuildLayout() {
  auto* bevel_layout = new QVBoxLayout(Bevel1);
  bevel_layout->setContentsMargins(10, 8, 10, 8);
  bevel_layout->addWidget(Memo2);
  Bevel1->setMinimumWidth(300);

  auto* steps = new QVBoxLayout;
  steps->setSpacing(5);
  auto* b1 = new QHBoxLayout;
  b1->addWidget(Button1);
  b1->addStretch();
  steps->addLayout(b1);
  steps->addWidget(Edit1);
  steps->addWidget(Shape1);
  steps->addWidget(Label6);
  auto* vt = new QHBoxLayout;
  // The 14-pixel indent sets the version box, like the target path below, in from its step title.
  vt->addSpacing(14);
  vt->addWidget(VT);
  steps->addLayout(vt);
  steps->addWidget(Shape2);
  steps->addWidget(Label7);
  auto* pairs = new QGridLayout;
  pairs->setHorizontalSpacing(6);
  pairs->addWidget(Label2, 0, 0);
  pairs->addWidget(Champs, 0, 1);
  pairs->addWidget(Button2, 0, 2);
  pairs->addWidget(Label3, 1, 0);
  pairs->addWidget(Carte, 1, 1);
  pairs->addWidget(Button4, 1, 2);
  pairs->setColumnStretch(1, 1);
  steps->addLayout(pairs);
  steps->addWidget(Shape3);
  steps->addWidget(Label4);
  auto* target = new QHBoxLayout;
  target->addSpacing(14);
  target->setSpacing(2);
  target->addWidget(Sauver, 1);
  target->addWidget(SauverBrowse);
  target->addSpacing(12);
  target->addWidget(Button3);
  steps->addLayout(target);
  // Keeps the steps packed at the top when the column is taller than they need.
  steps->addStretch();

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(10);
  bottom->addWidget(Bevel1, 2);
  bottom->addLayout(steps, 3);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(8, 10, 8, 8);
  main->setSpacing(12);
  main->addWidget(SheetGrid, 1);
  main->addLayout(bottom, 0);
}

void TForm1::SetTabOrder() {
  QWidget* order[] = {SheetGrid, Button1, Champs, Carte, Button2, Button4, Memo2, Edit1,
                      VTItems[0], VTItems[1], VTItems[2], Button3, Sauver, SauverBrowse};
  // Chains each widget to the next one: 14 widgets give 13 calls.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

// Every button forwards to its handler; a version radio button passes its id, guarded, to
// SetVersionIndex.
void TForm1::Connect() {
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  QObject::connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  QObject::connect(SauverBrowse, &QToolButton::clicked, this, [this] { ChooseTarget(); });
  QObject::connect(version_buttons_, &QButtonGroup::idClicked, this,
                   [this](int id) { Guarded([&] { conversion_->SetVersionIndex(id); }); });
  // The conversion's change bits drive Changed, which is how every operation's result reaches the
  // screen.
  conversion_->AddListener([this](unsigned changes) { Changed(changes); });
}

// Catches everything the action throws, so no exception goes back into Qt's event loop; an
// exception without a message shows a fixed generic text.
void TForm1::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    messages_->ShowMessage(e.what());
  } catch (...) {
    messages_->ShowMessage("Erreur inattendue.");
  }
}

void TForm1::Changed(unsigned changes) {
  if (changes & chGrid) {
    ShowSheet();
  }
  // Row 0 is the fixed row: with 1 row or fewer, or a selected row of 0 or below, nothing is
  // selected; with 5 rows and row 3 selected, view row 3 is selected.
  if (changes & (chGrid | chSelection)) {
    const int row = grid_.SelectedRow(0);
    if (grid_.RowCount() > 1 && row > 0) SheetGrid->selectRow(row);
    else SheetGrid->clearSelection();
  }
  if (changes & chState) {
    // VersionIndex indexes VTItems[3], so it must be 0 to 2; setChecked does not emit idClicked,
    // so this does not loop back into SetVersionIndex.
    VTItems[conversion_->VersionIndex()]->setChecked(true);
    VT->setEnabled(conversion_->VersionEnabled());
    Button2->setEnabled(conversion_->AddEnabled());
    Edit1->setText(QString::fromStdString(conversion_->SourcePath()));
    Sauver->setText(QString::fromStdString(conversion_->TargetPath()));
  }
}

void TForm1::ShowSheet() {
  auto* columns = SheetGrid->horizontalHeader();
  auto* rows = SheetGrid->verticalHeader();
  // The default sizes go in before the model is reset, so that the new sheet's
  // sections start at them and only the rows and columns of another size are set
  // one by one: a whole worksheet of default rows costs no per-row work here.
  const bool empty = grid_.RowCount() <= 1;
  columns->setDefaultSectionSize(empty ? kEmptyColWidth : grid_.DefaultColWidth());
  rows->setDefaultSectionSize(empty ? kEmptyRowHeight : grid_.DefaultRowHeight());
  // Spans are cleared before the reset so the old sheet's merges do not cover the new sheet's
  // cells.
  SheetGrid->clearSpans();
  grid_model_->Reload();
  if (!empty) {
    // Only sizes that differ from the default are set: with a default height of 17, a row 4 of
    // height 30 gets resizeSection(4, 30) and rows of 17 cost nothing.
    for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r)
      if (const int h = grid_.RowHeights(r); h != grid_.DefaultRowHeight()) rows->resizeSection(r, h);
    for (int c = grid_.FixedCols(); c < grid_.ColCount(); ++c)
      if (const int w = grid_.ColWidths(c); w != grid_.DefaultColWidth()) columns->resizeSection(c, w);
  }
  // Column 0 is the narrow fixed column before the sheet's first one.
  columns->resizeSection(0, kFixedColWidth);
  // setSpan takes rows before columns, so SpanY goes in as the row span and SpanX as the column
  // span; single cells are skipped.
  for (const grid::TMergedCell& m : grid_.MergedCells())
    if (m.SpanX > 1 || m.SpanY > 1) SheetGrid->setSpan(m.Row, m.Col, m.SpanY, m.SpanX);
}

void TForm1::WithProgress(const char* label, const std::function<void()>& action) {
  Guarded([&] {
    // Shown once the job, from its progress so far, looks set to run past half a
    // second (never for a job that ends sooner); it goes before any message the job
    // ends with, a failure's included.
    QProgressDialog dialog(Q(label), QString(), 0, 0, this);
    // An empty cancel text gives no cancel button, and the 0 to 0 range shows a busy bar until the
    // first report.
    dialog.setObjectName(QStringLiteral("Progress"));
    dialog.setWindowModality(Qt::WindowModal);
    // Reaching the maximum neither hides nor resets the dialog; only the done >= total report
    // below does.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(kProgressDelayMs);
    // Declared after dialog, so it is destroyed first: the callback that points at dialog is
    // cleared on every way out, a throw included, before dialog goes.
    struct TStop {
      TConversion& conversion;
      ~TStop() { conversion.SetProgress({}); }
    } stop{*conversion_};
    conversion_->SetProgress([&dialog](int done, int total) {
      // A final report such as 4096 of 4096 hides the dialog.
      if (done >= total) return dialog.reset();
      // The maximum is set only when total changes, which turns the busy bar into a real range at
      // the first report.
      if (dialog.maximum() != total) dialog.setMaximum(total);
      dialog.setValue(done);
    });
    action();
  });
}

void TForm1::OpenWorkbook(const std::string& path) {
  WithProgress("Ouverture du fichier…", [&] {
    // An importer choice set by SetImporterChoice wins; otherwise ImporterFor picks one from the
    // file's content.
    conversion_->OpenFile(path, choose_importer_ ? choose_importer_(path) : ImporterFor(path));
  });
}

void TForm1::Button1Click() {
  Guarded([&] {
    // A cancelled dialog gives no path and nothing happens; OpenWorkbook guards itself again, and
    // the nesting is harmless.
    if (auto path = files_->ChooseWorkbook(this)) OpenWorkbook(*path);
  });
}

void TForm1::Button2Click() { Guarded([&] { conversion_->Button2Click(); }); }
void TForm1::Button3Click() {
  WithProgress("Exportation des contacts…", [&] { conversion_->Button3Click(); });
}
void TForm1::Button4Click() { Guarded([&] { conversion_->Button4Click(); }); }

void TForm1::ChooseTarget() {
  Guarded([&] {
    std::string suggested = conversion_->TargetPath();
    // Suggests the current target, or with none, a name made from the source path.
    if (suggested.empty()) suggested = DefaultTargetPath(conversion_->SourcePath());
    if (auto path = files_->ChooseTarget(this, suggested)) conversion_->SetTargetPath(*path);
  });
}

std::optional<std::string> DroppedFile(const QMimeData* mime) {
  // A null payload, one without URLs, or one with more than a single URL gives nothing.
  if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return std::nullopt;
  const QUrl url = mime->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile().toStdString();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // Only a single local file is accepted, so the cursor refuses any other drop.
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  if (auto path = DroppedFile(event->mimeData())) {
    event->acceptProposedAction();
    // Any file name is taken; the importer decides by content whether the file can be read.
    OpenWorkbook(*path);
  }
}

}  // namespace app::gui
