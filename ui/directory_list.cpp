/*
 * Turns search-box text into a "like" filter on a dataset, reopens a dataset at a record number,
 * and wires a directory-list form. setUpDirectoryList puts the grid above a bar of the given
 * buttons and search box, with a stretch pushing the exit button to the far end. It also hooks the
 * grid's double click to the edit button and the search box's typing and arrow keys to the grid's
 * dataset.
 */
#include "ui/directory_list.h"

#include "ui/list_search.h"

namespace velt::ui {

std::string searchFilter(const std::string& field, const std::string& typed, bool contains) {
    std::string escaped;
    for (char c : typed) {
        // Doubling the quote keeps it inside the literal: field "name", typed "it's", contains
        // false gives name like 'it''s%'.
        if (c == '\'') escaped += '\'';
        escaped += c;
    }
    return field + " like '" + (contains ? "%" : "") + escaped + "%'";
}

void applySearch(Dataset& dataset, const std::string& field, const std::string& typed, bool contains) {
    if (typed.empty()) {
        dataset.setFiltered(false);
        return;
    }
    dataset.setFilter(searchFilter(field, typed, contains));
    dataset.setFiltered(true);
}

void reopenAt(Dataset& dataset, int recNo) {
    dataset.close();
    dataset.open();
    // A record number of 0 or less leaves the dataset on whatever row open() chose.
    if (recNo > 0) dataset.setRecNo(recNo);
}

void setUpDirectoryList(Form& form, const DirectoryListParts& p) {
    std::vector<LayoutNode> bar;
    for (Control* c : std::initializer_list<Control*>{p.add, p.edit, p.remove, p.search})
        if (c) bar.emplace_back(c);
    bar.push_back(stretch());
    if (p.exit) bar.emplace_back(p.exit);
    form.layout = column({LayoutNode(p.grid), row(bar)});

    if (p.exit) {
        form.cancelButton = p.exit;
        // An exit handler the window already set is kept.
        if (!p.exit->onClick) p.exit->onClick = [&form] { form.close(); };
    }
    if (p.edit && p.grid) {
        Button* edit = p.edit;
        // Only while "Изменить" is offered: a list that hides it changes nothing.
        p.grid->onDblClick = [edit] {
            if (edit->isUsable() && edit->onClick) edit->onClick();
        };
    }
    if (p.search && p.grid) {
        Grid* grid = p.grid;
        Edit* search = p.search;
        // The lambda holds its own copies, so it does not depend on p after setup.
        std::string field = p.searchField;
        bool contains = p.contains;
        search->onChange = [grid, search, field, contains] {
            if (grid->dataset()) applyListSearch(*grid->dataset(), *grid, field, search->text(), contains);
        };
        search->onKeyDown = [grid](Key& key) {
            Dataset* d = grid->dataset();
            if (d && d->isActive()) {
                if (key == Key::Down) {
                    d->next();
                    // Down past the last row leaves eof set; last() puts the grid back on the
                    // final row, which an empty dataset lacks.
                    if (d->eof() && !d->isEmpty()) d->last();
                }
                if (key == Key::Up) d->prior();
            }
            key = Key::None;
        };
    }
}

} // namespace velt::ui
