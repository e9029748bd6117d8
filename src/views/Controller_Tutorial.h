#pragma once
// The tutorial view: the lesson, a few short pages that each show one thing with a small scripted scene
// played by the Clip_Player on the view's node. Page 0 plays the clip "Animation", page k the clip
// "Animation_k". Moving between pages never skips one: each page keeps its one caption while its scene
// loops, and Next always goes to the following page.
#include <string>
#include <vector>

#include "platform/Node.h"

namespace host {
class Label;
} // namespace host

class Controller_Tutorial : public host::Component {
public:
    std::vector<host::Node*> Pages;    // in reading order; exactly one is shown
    host::Node* Next_Button = nullptr; // on every page but the last
    host::Node* Back_Button = nullptr; // on every page but the first
    host::Node* Play_Button = nullptr; // on the last page: closes the lesson
    host::Label* Page_Label = nullptr; // "3 / 8"

    // The clip of page k.
    static std::string Clip_Name(int page);
    // Shows page k (clamped to the pages there are) and plays its scene from its beginning.
    void Show_Page(int page);
    int Page() const { return m_Page; }
    // The next page (the Next control).
    void Tutorial_01_Play();
    // The page before (the Back control).
    void Tutorial_Back();

    bool Call(std::string_view method, const host::Args& args) override;

private:
    int m_Page = 0;
};
