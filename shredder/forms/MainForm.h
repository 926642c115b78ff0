#pragma once

#include <optional>
#include <string>

#include "WinKit/ui/Gdi.h"
#include "shredder/forms/Form.h"
#include "shredder/forms/ShredTree.h"
#include "shredder/forms/SpaceForm.h"

// The main window: a page on which files are gathered and shredded, and the page that wipes free space.
class Tfrmmain : public TForm {
public:
    Tfrmmain();

    // For the message loop: the keyboard, and enabling the actions.
    bool PreTranslateMessage(MSG& message);
    void UpdateActions() const;

private:
    void FormCreate() override;
    void CreateShredPage();
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;
    MessageResult OnNotify(NMHDR& header) override;

    void ShowPage(int index);
    void PlacePages() const;

    void AddCommandLinePaths();
    void WMDropFiles(HDROP drop);
    bool IsListed(const std::wstring& path) const;
    int Passes() const;

    void actaddfileExecute();
    void actaddfolderExecute();
    void actremoveExecute();
    void actdeleteExecute();
    void acthelpExecute() const;

    CWindowRef PageControl1;
    TTabSheet TabSheet1{{603, 373}};
    std::optional<Tfrmspace> TabSheet2;  // Made when it is first shown.
    CShredTree vtree1;
    CWindowRef SpinEdit1;
    FontHandle boldFont_;
};
