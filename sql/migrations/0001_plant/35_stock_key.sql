-- One stock row per warehouse, item and paint (0 for none, the column's
-- default). A receipt writes its row with INSERT … ON CONFLICT on this key, so
-- two first receipts of an item into one warehouse, accepted at the same
-- moment, add up in one row instead of making two.
ALTER TABLE stk_stocks.stock
    ADD CONSTRAINT stock_warehouse_item_paint_key UNIQUE (id_stock, id_ii, id_ral);
